// Whose the machine's events are, and when a settle has to give up, through
// the real payment object and the machine stand-in: a stop never answered
// or refused, a machine that repeats its stopped state, a charge left with
// nothing in whose end comes after the machine's rest, a controller that
// numbers its operations afresh behind a kept link, money put in while the
// balance box is read, a left charge that coins complete, and a second till
// on the same machine. Time runs on the test's clock for the client and the
// machine alike; `lapse` lets it run on while a call waits.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

#include "payment/screens/Cobrar.h"
#include "payment/tests/TillFixture.h"
#include "testsupport/ManualClock.h"
#include "wire/FrameWriter.h"

namespace lumo {
namespace {

using standins::controller::ReplyScript;

const std::string kBalance = "Hay un saldo disponible de ";

struct RecordRoad : testing::ClockedTill {
  void SetUp() override {
    ClockedTill::SetUp();
    server.timeline().setManual(true);
  }
  void TearDown() override {
    lapse = false;
    ClockedTill::TearDown();
  }

  // The machine deaf to every stop, discard and Reset: each is answered
  // without reaching it.
  void deaf() {
    for (int code : {wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION, wire::C_RESET})
      server.script(code, ReplyScript::answer(*wire::successReply(code)));
  }

  // Connected, a charge of 12,50 given up with `put` in while the machine
  // stands stopped ignoring the stop: False/35.
  void leave(std::int32_t put) {
    connect();
    till->model().setTiempoAbort(1);
    chargeLeftStopped(clock, put);
    till->model().setTiempoAbort(0);
    boxes.clear();
  }

  struct Call {
    bool returned = false;
    bool result = false;
    std::int32_t in = -7, out = -7;
    double tookMs = 0;  // on the test's clock
  };
  // Charge 12,50 with `steps` played meanwhile; a call stuck for 15 s is
  // rescued (and fails the test).
  Call charge1250(std::vector<testing::Step> steps) {
    Call call;
    QTimer rescue;
    armRescue(rescue);
    testing::Play host(
        std::move(steps), [&] { rescue.start(); }, 15000);
    const double started = clock.monotonicMs();
    QTimer::singleShot(0, [&] {
      call.result = till->Charge(1250, call.in, call.out);
      call.tookMs = clock.monotonicMs() - started;
      call.returned = true;
    });
    EXPECT_TRUE(server.waitUntil([&] { return call.returned; }, 40000)) << "the call never returned";
    rescue.stop();
    EXPECT_TRUE(host.done()) << "stuck at step " << host.taken();
    return call;
  }
  // The customer pays 20,00 once the charge window takes money.
  testing::Step customerPays20() {
    return {[&] { return charge() && accepting() && !sent({wire::C_TOTALIZE}).empty(); },
            [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }};
  }
  void expectASaleOf20(const Call& call) {
    EXPECT_TRUE(call.result) << till->ErrorCode() << " " << till->ErrorDescription();
    EXPECT_EQ(call.in, 2000);
    EXPECT_EQ(call.out, 750);
  }
};

// The machine takes money again inside the next call's balance read, and
// every stop the settle sends is never answered, or refused: the call ends
// at the bound (35, the balance told once), and a stop that got no yes is
// not sent again at once.
TEST_F(RecordRoad, AStopNeverAnsweredOrRefusedEndsTheSettleAtItsBound) {
  const struct Row {
    const char* name;
    ReplyScript stop;
  } rows[] = {
      {"never answered", ReplyScript::withhold()},
      {"refused", ReplyScript::answer(*wire::failureReply(wire::C_DISABLE, 37, "Maquina ocupada"))},
  };
  for (const Row& row : rows)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (discard ? ", OnErrorDiscard" : ""));
      till = std::make_unique<LumoTillwarden>();
      server.clearScripts();
      server.machine().reset();
      till->setOnErrorDiscard(discard);
      leave(500);
      server.script(wire::C_VALUEIN, ReplyScript::delayed(3000, 1));
      server.script(wire::C_DISABLE, row.stop);
      pass(1500);
      server.clearReceived();
      const Call call = charge1250({{[&] { return !sent({wire::C_VALUEIN}).empty(); },
                                     [&] {
                                       pass(2900);
                                       server.machine().setState(wire::kStateAccepting);
                                       pass(100);
                                       lapse = true;
                                     }}});
      lapse = false;
      EXPECT_FALSE(call.result);
      EXPECT_EQ(till->ErrorCode(), 35) << till->ErrorDescription();
      EXPECT_LE(sent({wire::C_DISABLE}).size(), 8u) << "a stop sent again and again";
      EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{500});
    }
}

// A machine stopped and deaf to the settle's Reset and stops, which
// reports its state 6 again every 10 s: those reports are no word of the
// operation, and the call ends 30 s after its start.
TEST_F(RecordRoad, AMachineRepeatingItsStateDoesNotKeepTheBoundAway) {
  leave(500);
  deaf();
  for (int k = 1; k <= 15; ++k) server.timeline().after(10000 * k, &server, [this] { server.push("$106|6#"); });
  lapse = true;
  const Call call = charge1250({});
  lapse = false;
  EXPECT_FALSE(call.result);
  EXPECT_EQ(till->ErrorCode(), 35) << till->ErrorDescription();
  EXPECT_LT(call.tookMs, 45000) << "the repeated state kept the bound away";
  EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{500});
}

// A charge left with nothing in; the owed stop is accepted, the machine
// comes to rest, and the end of that charge reaches the client only once
// the next charge has begun (as a relay holds it): the next charge is the
// customer's 20,00.
TEST_F(RecordRoad, ALeftChargesLateEndIsNotTheNextOnes) {
  leave(0);
  const std::string lateEnd = "$100|0||0|1250|1|" + std::to_string(server.machine().operation().number) + "#";
  server.script(wire::C_DISABLE, ReplyScript::answer(*wire::successReply(wire::C_DISABLE), 1));
  server.clearReceived();
  server.machine().setState(wire::kStateAccepting);
  // The discards after the stop close it at the machine, which sends no end.
  ASSERT_TRUE(server.waitUntil([&] { return atRest() && till->machine().State() == wire::kStateAtRest; }));
  QElapsedTimer pushed;
  const Call call = charge1250(
      {{[&] { return charge() && accepting() && !sent({wire::C_TOTALIZE}).empty(); },
        [&] {
          server.push(lateEnd);
          pushed.start();
        }},
       {[&] { return pushed.elapsed() >= 300; }, [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}});
  expectASaleOf20(call);
  EXPECT_TRUE(balancesTold().empty());
}

// The controller's board restarts behind the kept link after a charge was
// left: the next charge, numbered as the settled one was, is its own.
TEST_F(RecordRoad, AControllerThatNumbersAfreshKeepsTheNextSaleItsOwn) {
  leave(500);
  ASSERT_EQ(server.machine().operation().number, 1);
  server.machine().numberAfresh();
  const Call call = charge1250({customerPays20()});
  EXPECT_EQ(server.machine().operation().number, 1);
  expectASaleOf20(call);
  EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{500});
}

// The left charge does not end within the bound; while the balance box is
// read, the machine takes 3,00 more for it. The box told 5,00, so the next
// settle, which sees it end with 8,00, tells it again.
TEST_F(RecordRoad, MoneyPutInWhileTheBoxIsReadIsToldByTheNextSettle) {
  leave(500);
  deaf();
  platform::forms::setAnswerer([this](const platform::forms::MessageBoxRequest& box) {
    boxes.push_back(box.prompt);
    if (box.prompt.rfind(kBalance, 0) == 0 && balancesTold().size() == 1) {
      server.machine().setState(wire::kStateAccepting);
      EXPECT_TRUE(server.machine().insert(200, true).ok());
      EXPECT_TRUE(server.machine().insert(100, true).ok());
      // The person reads the box for 1,5 s, while the client raises what came.
      const double until = clock.monotonicMs() + 1500;
      server.waitUntil([&] { return clock.monotonicMs() >= until; }, 20000);
    }
    return int(platform::forms::vbOK);
  });
  lapse = true;
  const Call first = charge1250({});
  lapse = false;
  EXPECT_FALSE(first.result);
  EXPECT_EQ(till->ErrorCode(), 35) << till->ErrorDescription();
  server.clearScripts();
  const Call next = charge1250({customerPays20()});
  expectASaleOf20(next);
  EXPECT_EQ(balancesTold(), (std::vector<std::int32_t>{500, 800}));
}

// A charge left with 5,00 that later coins complete: the machine closes it
// itself and pays 0,50 back; the box tells what it kept.
TEST_F(RecordRoad, WhatALeftChargeGaveBackIsNotTold) {
  leave(500);
  for (int code : {wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION})
    server.script(code, ReplyScript::answer(*wire::successReply(code)));
  server.clearReceived();
  server.machine().setState(wire::kStateAccepting);
  ASSERT_TRUE(server.waitUntil([&] { return !sent({wire::C_DISABLE}).empty(); })) << "no owed stop";
  ASSERT_TRUE(server.machine().insert(200, true).ok());
  ASSERT_TRUE(server.machine().insert(100, true).ok());
  ASSERT_TRUE(server.machine().insert(500, false).ok());
  ASSERT_TRUE(server.waitUntil([&] { return atRest() && !till->machine().eventsQueued(); }));
  server.clearScripts();
  const Call call = charge1250({customerPays20()});
  expectASaleOf20(call);
  EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{1250});
}

// Two tills on one machine: while till A's charge is open, till B's Charge
// is refused and began nothing, so B's next call has nothing of its own to
// settle: no stop for A's sale, no box of A's money nor of B's last sale.
TEST_F(RecordRoad, AnotherTillsSaleIsNotThisTillsLeftMoney) {
  connect();
  auto other = std::make_unique<LumoTillwarden>();
  ASSERT_TRUE(other->Connect()) << other->ErrorDescription();
  {
    // Till B's own sale first: what B's record holds is its own and ended.
    testing::Play customer(
        {{[&] { return charge() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(1000, false).ok()); }}});
    std::int32_t in = -7, out = -7;
    ASSERT_TRUE(other->Charge(1000, in, out)) << other->ErrorDescription();
    ASSERT_TRUE(customer.done());
  }
  std::size_t stops = 0;
  const Call call =
      charge1250({{[&] { return charge() && accepting() && !sent({wire::C_TOTALIZE}).empty(); },
                   [&] {
                     ASSERT_TRUE(server.machine().insert(500, false).ok());
                     server.clearReceived();
                     std::int32_t in = -7, out = -7;
                     EXPECT_FALSE(other->Charge(1000, in, out));
                     EXPECT_EQ(other->ErrorCode(), 37) << other->ErrorDescription();
                     EXPECT_FALSE(other->Pay(100, out));
                     stops = sent({wire::C_DISABLE}).size();
                   }},
                  {[&] { return true; }, [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}});
  EXPECT_TRUE(call.result) << till->ErrorDescription();
  EXPECT_EQ(call.in, 2500);
  EXPECT_EQ(call.out, 1250);
  EXPECT_EQ(stops, 0u) << "till B stopped till A's sale";
  EXPECT_TRUE(balancesTold().empty()) << "till B told till A's money as its own";
  other.reset();
}

}  // namespace
}  // namespace lumo
