// A charge whose first coin reaches the client as a frame it cannot decode
// ("$107|500|1250|x", the customer's 5,00 note): the client raises its own
// end (error 50), and the window stops the machine at once. The 5,00 is the
// customer's all the same: the call tells it as the machine's end of the
// sale says, or, when that end does not come within the settle's bound,
// the next call's balance box tells it. Time runs on the test's clock for
// the client and the machine alike, fifty milliseconds every two while a
// call runs.
#include <gtest/gtest.h>

#include <QObject>

#include <functional>
#include <string>
#include <vector>

#include "payment/tests/TillFixture.h"

namespace lumo {
namespace {

using standins::controller::ReplyScript;

struct UndecodedCoin : testing::ClockedTill {
  void SetUp() override {
    ClockedTill::SetUp();
    server.timeline().setManual(true);
    connect();
  }

  struct Told {
    bool result = false;
    std::int16_t error = 0;
    std::int32_t in = -7, out = -7;
  };

  // Charge 12,50 with `customer` played meanwhile, time running on.
  Told sell(std::vector<testing::Step> customer) {
    testing::Play play(std::move(customer));
    Told told;
    lapse = true;
    told.result = till->Charge(1250, told.in, told.out);
    lapse = false;
    told.error = till->ErrorCode();
    EXPECT_TRUE(play.done());
    return told;
  }

  // The customer's 5,00 note, its frame garbled on the way.
  testing::Step undecodedNote() {
    return {[this] { return charge() && accepting(); },
            [this] {
              server.replaceEvents(wire::E_VALUEIN, "$107|500|1250|x#");
              ASSERT_TRUE(server.machine().insert(500, false).ok());
            }};
  }
  // The customer pays 12,50 exactly.
  testing::Step paysExactly() {
    return {[this] { return charge() && accepting(); },
            [this] {
              for (const std::int32_t value : {1000, 200, 50})
                ASSERT_TRUE(server.machine().insert(value, value < 500).ok());
            }};
  }
};

// The machine ends the stopped sale with an end that decodes
// ("$100|0||500|1250|1|1"): the call tells its 5,00, and the next sale
// tells the operator of no balance.
TEST_F(UndecodedCoin, TheStoppedSalesEndTellsTheCoin) {
  const Told first = sell({undecodedNote()});
  EXPECT_FALSE(first.result);
  EXPECT_EQ(first.error, 50);
  EXPECT_EQ(first.in, 500) << "the end of the sale said 5,00 in";
  EXPECT_EQ(first.out, 0);
  EXPECT_TRUE(atRest());
  const Told next = sell({paysExactly()});
  EXPECT_TRUE(next.result) << next.error;
  EXPECT_EQ(next.in, 1250);
  EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{});
}

// The machine never takes the window's stop, and goes on accepting: the
// call returns at the bound, and the next call's balance box tells the
// 5,00 that the sale holds.
TEST_F(UndecodedCoin, ACoinWhoseEndNeverCameIsToldByTheNextCall) {
  server.script(wire::C_DISABLE, ReplyScript::withhold());
  const Told first = sell({undecodedNote()});
  EXPECT_FALSE(first.result);
  EXPECT_TRUE(accepting());
  server.clearScripts();
  const Told next = sell({paysExactly()});
  EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{500}) << "the next call told " << next.error;
}

// The charge left so is settled by the next call, and the customer's 2,00
// coin reaches the client garbled as that settle's stop goes out: the
// settle still waits for the charge's end, and the balance box tells the
// 7,00 the machine ended it with.
TEST_F(UndecodedCoin, ALeftChargesSettleWaitsPastAnUndecodedCoin) {
  server.script(wire::C_DISABLE, ReplyScript::withhold());
  sell({undecodedNote()});
  ASSERT_TRUE(accepting());
  server.clearScripts();
  const auto coin =
      QObject::connect(&server, &standins::controller::ControllerServer::frameReceived, [this](const QString& body) {
        if (!body.startsWith("9|") || server.machine().operation().inserted != 500) return;
        server.replaceEvents(wire::E_VALUEIN, "$107|700|1250|x#");
        ASSERT_TRUE(server.machine().insert(200, true).ok());
      });
  const Told next = sell({paysExactly()});
  QObject::disconnect(coin);
  EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{700}) << "the next call told " << next.error;
}

// The charge left so is settled by the next call: its stop is taken and the
// machine rests, but the sale's end is late, past that call's bound, or
// never comes. That call waits for the end (35), and that wait is the only
// one: the call after it sells, its box telling the 5,00 once, from the
// late end or from the coin's own frame, or nothing when the machine never
// said. The frame lost may be the coin's or a state's.
TEST_F(UndecodedCoin, AnEndThatDoesNotComeCostsOneCallsWaitOnly) {
  const struct {
    const char* name;
    std::function<testing::Step()> customer;
    bool coinHeard;
  } lost[] = {
      {"the coin's frame lost", [this] { return undecodedNote(); }, false},
      {"a state's frame lost",
       [this]() -> testing::Step {
         return {[this] { return charge() && accepting(); },
                 [this] {
                   ASSERT_TRUE(server.push("$106|x#"));
                   ASSERT_TRUE(server.machine().insert(500, false).ok());
                 }};
       },
       true},
  };
  for (const auto& frame : lost)
    for (const bool endComes : {true, false}) {
      SCOPED_TRACE(frame.name);
      SCOPED_TRACE(endComes ? "the end comes after the bound" : "the end never comes");
      boxes.clear();
      server.script(wire::C_DISABLE, ReplyScript::withhold());
      const Told first = sell({frame.customer()});
      EXPECT_FALSE(first.result);
      ASSERT_TRUE(accepting());
      server.clearScripts();
      server.delayEvents(wire::E_DISABLED, endComes ? 40000 : 24 * 3600 * 1000);
      const Told waited = sell({});
      EXPECT_FALSE(waited.result);
      EXPECT_EQ(waited.error, 35) << "the settle did not wait for the end";
      EXPECT_TRUE(atRest());
      // Between the calls the machine's time runs on to the late end.
      pass(20000);
      if (endComes) {
        ASSERT_TRUE(server.waitUntil([this] {
          const MachineOperations::Operation* left = till->model().operations.current();
          return left && left->endHeard;
        })) << "the late end never reached the client";
      }
      const Told next = sell({paysExactly()});
      EXPECT_TRUE(next.result) << "the call after the wait waited again: " << next.error;
      EXPECT_EQ(next.in, 1250);
      EXPECT_EQ(balancesTold(),
                (endComes || frame.coinHeard ? std::vector<std::int32_t>{500} : std::vector<std::int32_t>{}));
    }
}

// As above, the coin's frame lost and the end never coming, but the call
// after the wait moves no money of a sale's: it too takes the rest for the
// end instead of waiting again, and the sale after it sells.
TEST_F(UndecodedCoin, TheCallAfterTheOneWaitNeedNotBeASale) {
  const struct {
    const char* name;
    std::function<bool()> call;
  } nextCalls[] = {
      {"EmptyCashBox",
       [this] {
         std::int32_t notes = -7;
         return till->EmptyCashBox(TWD_Notes, notes);
       }},
      {"GetAmounts",
       [this] {
         std::string denoms, counts;
         std::int32_t value = -7;
         return till->GetAmounts(denoms, counts, value);
       }},
  };
  for (const auto& row : nextCalls) {
    SCOPED_TRACE(row.name);
    boxes.clear();
    server.script(wire::C_DISABLE, ReplyScript::withhold());
    EXPECT_FALSE(sell({undecodedNote()}).result);
    ASSERT_TRUE(accepting());
    server.clearScripts();
    server.delayEvents(wire::E_DISABLED, 24 * 3600 * 1000);
    const Told waited = sell({});
    EXPECT_EQ(waited.error, 35) << "the settle did not wait for the end";
    ASSERT_TRUE(atRest());
    pass(20000);
    const double calledMs = clock.monotonicMs();
    lapse = true;
    EXPECT_TRUE(row.call()) << till->ErrorCode();
    lapse = false;
    EXPECT_LT(clock.monotonicMs() - calledMs, 5000) << "the call waited for the end again";
    const Told next = sell({paysExactly()});
    EXPECT_TRUE(next.result) << next.error;
    EXPECT_EQ(next.in, 1250);
    server.clearScripts();
  }
}

}  // namespace
}  // namespace lumo
