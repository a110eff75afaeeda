// The point of sale's next charge while the operation a charge left (given
// up while the machine stood stopped, state 6, ignoring the stop: False/35
// with 5,00) is still open at the machine, and the machine goes back to
// taking money around the next call's settle: just after its balance read
// is answered (3 s late), while its box is up, or inside that read, with a
// coin landing while the settle's own stop waits, or a spray of coins while
// the owed stop is never answered. Each call ends; a charge told True took
// the customer's money and only that; the operator is told once, and whole,
// what the left operation took; the till and the machine agree but for that
// balance; and the charge after it is only its own.
//
// Time runs on the test's clock for the client and the machine alike, in
// steps while the call waits (fifty milliseconds every two), and stands
// still around the moments a row places by the wall clock.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <optional>

#include "payment/screens/Cobrar.h"
#include "payment/tests/TillFixture.h"
#include "testsupport/ManualClock.h"

namespace lumo {
namespace {

using standins::controller::ReplyScript;

const std::string kBalance = "Hay un saldo disponible de ";

struct SettleRoad : testing::ClockedTill {
  std::int32_t leftTook = 500;  // what the machine took into the left operation
  std::int32_t customerIn = 0;  // what the next customer put in

  void SetUp() override {
    ClockedTill::SetUp();
    server.timeline().setManual(true);
  }

  // The machine takes money again for the operation left stopped; once that
  // operation has ended there is nothing to take it for.
  void acceptAgain() {
    if (server.machine().operationOpen() && server.machine().state() == wire::kStateStopped)
      server.machine().setState(wire::kStateAccepting);
  }
  // A coin for the left operation, as long as the machine takes it.
  void coinForTheLeft(std::int32_t value) {
    if (server.machine().insert(value, true).ok()) leftTook += value;
  }

  // The person at the till reads the balance box for 1,5 s, and `meanwhile`
  // happens as it comes up.
  void readBoxesSlowly(std::function<void()> meanwhile) {
    platform::forms::setAnswerer([this, meanwhile](const platform::forms::MessageBoxRequest& box) {
      boxes.push_back(box.prompt);
      if (box.prompt.rfind(kBalance, 0) == 0) {
        if (meanwhile) meanwhile();
        const bool lapsing = lapse;
        lapse = true;
        const double until = clock.monotonicMs() + 1500;
        server.waitUntil([&] { return clock.monotonicMs() >= until; }, 20000);
        lapse = lapsing;
      }
      return int(platform::forms::vbOK);
    });
  }

  // The next charge of 12,50, made 1,5 s after the first returned, with
  // `steps` played meanwhile and the customer paying 10,00, 2,00 and 0,50
  // once its window takes money; then what must hold.
  void nextChargeHolds(std::vector<testing::Step> steps) {
    pass(1500);
    server.clearReceived();
    lines.clear();
    bool returned = false, result = false;
    std::int32_t in = -7, out = -7;
    steps.push_back({[&] { return charge() && accepting() && !sent({wire::C_TOTALIZE}).empty(); },
                     [&] {
                       for (std::int32_t piece : {1000, 200, 50})
                         if (server.machine().insert(piece, piece < 500).ok()) customerIn += piece;
                     }});
    // A call stuck for 15 s fails the row, and is rescued.
    QTimer rescue;
    armRescue(rescue);
    testing::Play host(
        std::move(steps), [&] { rescue.start(); }, 15000);
    QTimer::singleShot(0, [&] {
      result = till->Charge(1250, in, out);
      returned = true;
    });
    ASSERT_TRUE(server.waitUntil([&] { return returned; }, 40000)) << "the call never returned";
    rescue.stop();
    lapse = true;
    if (result) {
      EXPECT_EQ(till->ErrorCode(), 0);
      EXPECT_EQ(in, customerIn) << "the call told money it did not take";
      EXPECT_EQ(in - out, 1250) << "the call told a sale it did not make";
    } else {
      EXPECT_EQ(till->ErrorCode(), 35) << till->ErrorDescription();
      EXPECT_EQ(customerIn, 0) << "the machine took the customer's money with no window";
      in = out = 0;
    }
    EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{leftTook})
        << "what the left operation took, told once and whole";
    EXPECT_TRUE(server.waitUntil([&] { return atRest(); }, 10000)) << "the machine still runs an operation";
    EXPECT_EQ(held() - heldBefore, leftTook + in - out);

    // The charge after it, paid with 20,00, is only its own.
    boxes.clear();
    lines.clear();
    testing::Play customer(
        {{[&] { return charge() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}});
    std::int32_t nextIn = -7, nextOut = -7;
    EXPECT_TRUE(till->Charge(1250, nextIn, nextOut)) << till->ErrorDescription();
    EXPECT_TRUE(customer.done());
    EXPECT_EQ(nextIn, 2000);
    EXPECT_EQ(nextOut, 750);
    EXPECT_TRUE(server.waitUntil([&] { return atRest(); }, 10000));
    EXPECT_EQ(held() - heldBefore, leftTook + in - out + nextIn - nextOut);
    EXPECT_FALSE(server.machine().insert(1000, false).ok()) << "the machine still takes money";
    lapse = false;
  }

  // Connected, the charge left stopped with 5,00, the row's scripts fresh.
  void leaveACharge(bool discard) {
    answerInTurn();
    server.clearScripts();
    till->setOnErrorDiscard(discard);
    connect();
    heldBefore = held();
    leftTook = 500;
    customerIn = 0;
    till->model().setTiempoAbort(1);
    chargeLeftStopped(clock);
    till->model().setTiempoAbort(0);
    boxes.clear();
  }

  std::int64_t heldBefore = 0;
};

// The machine takes money again a few milliseconds after the settle's
// balance read is answered, or as its box comes up, while the owed stop is
// answered as `owedStop` says; the person reads the box at once or for 1,5 s.
void acceptingAgainAroundTheBalanceBox(SettleRoad& t, std::optional<ReplyScript> owedStop) {
  struct When {
    const char* name;
    int afterReplyMs;  // wall-clock time from the balance reply; -1: as the box comes up, or
    bool slowReader;
    bool withTheLevels = false;  // as the levels are read after it
  } whens[] = {
      {"5 ms after the balance reply", 5, false},          {"10 ms after the balance reply", 10, false},
      {"15 ms after the balance reply", 15, false},        {"25 ms after the balance reply", 25, false},
      {"5 ms after the reply, box read 1,5 s", 5, true},   {"10 ms after the reply, box read 1,5 s", 10, true},
      {"15 ms after the reply, box read 1,5 s", 15, true}, {"25 ms after the reply, box read 1,5 s", 25, true},
      {"as the box comes up, read 1,5 s", -1, true},       {"as the levels are read after the box", -1, false, true},
  };
  for (const auto& when : whens)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(when.name) + (discard ? ", OnErrorDiscard" : ""));
      t.leaveACharge(discard);
      if (when.slowReader)
        t.readBoxesSlowly(when.afterReplyMs < 0 ? std::function<void()>([&t] { t.acceptAgain(); })
                                                : std::function<void()>());
      std::vector<testing::Step> steps;
      if (owedStop) t.server.script(wire::C_DISABLE, *owedStop);
      t.server.script(wire::C_VALUEIN, ReplyScript::delayed(3000, 1));
      steps.push_back({[&] { return !t.sent({wire::C_VALUEIN}).empty(); },
                       [&] {
                         t.pass(3000);
                         QTimer::singleShot(std::max(0, when.afterReplyMs), [&] {
                           if (when.afterReplyMs >= 0) t.acceptAgain();
                           t.lapse = true;
                         });
                       }});
      // The levels read answered 2 s late, so the machine's report lands inside it.
      if (when.withTheLevels) t.server.script(wire::C_GETCURRENTLEVEL, ReplyScript::delayed(2000, 1));
      if (when.withTheLevels)
        steps.push_back({[&] { return !t.sent({wire::C_GETCURRENTLEVEL}).empty(); }, [&] { t.acceptAgain(); }});
      t.nextChargeHolds(std::move(steps));
    }
}

TEST_F(SettleRoad, AroundTheBalanceBoxWithTheOwedStopAnswered14sLate) {
  acceptingAgainAroundTheBalanceBox(*this, ReplyScript::delayed(14000, 1));
}

TEST_F(SettleRoad, AroundTheBalanceBoxWithTheOwedStopNeverAnswered) {
  acceptingAgainAroundTheBalanceBox(*this, ReplyScript::withhold(1));
}

TEST_F(SettleRoad, AroundTheBalanceBoxWithTheOwedStopAnsweredAtOnce) {
  acceptingAgainAroundTheBalanceBox(*this, std::nullopt);
}

// The machine takes money again inside the settle's balance read, so the
// settle stops it; its stop is answered 3 s late or never, and a 2,00 coin
// lands 300 ms after the machine took money again.
TEST_F(SettleRoad, ACoinWhileTheSettlesStopWaits) {
  struct Stop {
    const char* name;
    ReplyScript script;
  } stops[] = {
      {"the settle's stop answered 3 s late", ReplyScript::delayed(3000, 1)},
      {"the settle's stop never answered", ReplyScript::withhold(1)},
  };
  for (const auto& stop : stops)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(stop.name) + (discard ? ", OnErrorDiscard" : ""));
      leaveACharge(discard);
      server.script(wire::C_VALUEIN, ReplyScript::delayed(3000, 1));
      nextChargeHolds({{[&] { return !sent({wire::C_VALUEIN}).empty(); },
                        [&] {
                          pass(2900);
                          acceptAgain();
                          server.timeline().after(300, &server, [this] { coinForTheLeft(200); });
                          server.script(wire::C_DISABLE, stop.script);
                          pass(100);
                          lapse = true;
                        }}});
    }
}

// The machine takes money again and keeps taking 0,10 every 0,2 s for 9 s,
// while the stop sent then is never answered: the stop the object owes it,
// sent between the calls, or the settle's own, sent once the machine took
// money again inside the settle's balance read.
TEST_F(SettleRoad, CoinsWhileTheStopIsNeverAnswered) {
  const auto spray = [this] {
    for (int k = 1; k <= 45; ++k) server.timeline().after(200 * k, &server, [this] { coinForTheLeft(10); });
  };
  for (const bool betweenCalls : {true, false})
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(betweenCalls ? "the owed stop" : "the settle's stop") +
                   (discard ? ", OnErrorDiscard" : ""));
      leaveACharge(discard);
      server.script(wire::C_DISABLE, ReplyScript::withhold(1));
      if (betweenCalls) {
        server.clearReceived();
        acceptAgain();
        ASSERT_TRUE(server.waitUntil([&] { return !sent({wire::C_DISABLE}).empty(); })) << "no owed stop";
        spray();
        lapse = true;
        nextChargeHolds({});
        continue;
      }
      server.script(wire::C_VALUEIN, ReplyScript::delayed(3000, 1));
      nextChargeHolds({{[&] { return !sent({wire::C_VALUEIN}).empty(); },
                        [&] {
                          pass(2900);
                          acceptAgain();
                          spray();
                          pass(100);
                          lapse = true;
                        }}});
    }
}

}  // namespace
}  // namespace lumo
