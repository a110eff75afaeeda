// The point of sale's next call while the payment object's own stop is on
// the wire. A charge given up while the machine stood stopped (state 6)
// ends with error 35 and leaves its operation to the object; the machine
// then reports taking money again and the object stops it, with no call
// running. The controller answers that stop late or never, or answers late
// every command the object sends before the call, so that any reply wait of
// the object's own that the call would run inside shows. The host's next
// call comes half a second after the machine's report, from the host's own
// timer, while the stop still waits for its answer. The call waits for that
// stop no longer than the stop's own reply wait, then settles what it left
// and makes its own sale or pay-out; the till and the machine agree, and the
// call after it is right.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "payment/screens/Cobrar.h"
#include "payment/tests/TillFixture.h"
#include "testsupport/ManualClock.h"

namespace lumo {
namespace {

using standins::controller::ControllerServer;
using standins::controller::Delivery;
using standins::controller::ReplyScript;
using testing::Play;

// The client's wait for the machine's reply to a stop (Disable): it ends once
// more than this has passed without one.
constexpr int kStopReplyWaitMs = 10000;
// A machine's refusal of a stop (busy).
const std::string kRefusedStop = "$9|0|37|Dispositivo ocupado#";

struct OwedStop : testing::ClockedTill {
  // A charge left stopped with 5,00, and the next charge, whose settle's
  // command of `code` (the balance read, the Reset) meets a reset link:
  // told as the lost link.
  void resetUnderTheSettle(bool discard, int code) {
    till->setOnErrorDiscard(discard);
    connect();
    till->model().setTiempoAbort(1);
    chargeLeftStopped(clock);
    till->model().setTiempoAbort(0);
    server.script(code, ReplyScript::reset(0, 1));
    std::int32_t in = -7, out = -7;
    EXPECT_FALSE(till->Charge(1250, in, out));
    EXPECT_EQ(till->ErrorCode(), 90) << till->ErrorDescription();
    server.clearScripts();
  }
};

TEST_F(OwedStop, TheNextCallWaitsForTheStopOnTheWireAndMakesItsOwnSale) {
  server.timeline().setManual(true);
  struct Call {
    const char* name;
    std::function<bool(testing::Till&, std::int32_t& in, std::int32_t& out)> make;
    std::int32_t in, out;
  } calls[] = {
      {"Charge", [](testing::Till& t, std::int32_t& in, std::int32_t& out) { return t.till->Charge(1250, in, out); },
       1250, 0},
      {"Pay",
       [](testing::Till& t, std::int32_t& in, std::int32_t& out) {
         in = 0;
         return t.till->Pay(500, out);
       },
       0, 500},
  };
  struct Reply {
    const char* name;
    int code;  // of the commands it serves until the call comes
    ReplyScript script;
    int afterMs;  // the clock's time from the stop to its reply or to the end of its wait
  } replies[] = {
      {"the stop answered 1 s late", wire::C_DISABLE, ReplyScript::delayed(1000, 1), 1000},
      {"the stop answered 3 s late", wire::C_DISABLE, ReplyScript::delayed(3000, 1), 3000},
      {"the stop answered 8 s late", wire::C_DISABLE, ReplyScript::delayed(8000, 1), 8000},
      {"the stop never answered", wire::C_DISABLE, ReplyScript::withhold(1), kStopReplyWaitMs + 1},
      {"every command answered 3 s late", ControllerServer::kEveryCode, ReplyScript::delayed(3000), 3000},
      {"every command answered 8 s late", ControllerServer::kEveryCode, ReplyScript::delayed(8000), 8000},
  };
  for (const auto& call : calls)
    for (const auto& reply : replies)
      for (const bool discard : {false, true}) {
        SCOPED_TRACE(std::string(call.name) + ", " + reply.name + (discard ? ", OnErrorDiscard" : ""));
        till->setOnErrorDiscard(discard);
        connect();
        boxes.clear();
        const std::int64_t heldBefore = held();
        till->model().setTiempoAbort(1);
        chargeLeftStopped(clock);
        till->model().setTiempoAbort(0);
        server.clearReceived();
        lines.clear();
        server.script(reply.code, reply.script);

        bool returned = false, result = false;
        std::int32_t in = -7, out = -7;
        double calledMs = 0, returnedMs = 0;
        std::vector<testing::Step> steps{
            // Half a second after the object heard the machine's report (its
            // first command since), from the host's timer; the call's own
            // commands are answered at once.
            {[&] { return !server.received().empty(); },
             [&] {
               pass(500);
               server.clearScripts();
               QTimer::singleShot(0, [&] {
                 calledMs = platform::clock::monotonicMs();
                 result = call.make(*this, in, out);
                 returnedMs = platform::clock::monotonicMs();
                 returned = true;
               });
             }},
            {[&] { return std::find(lines.begin(), lines.end(), std::string(call.name) + " Inici") != lines.end(); },
             [&] { pass(reply.afterMs - 500); }}};
        // The customer pays the sale once its window takes money.
        if (call.in)
          steps.push_back({[&] { return charge() && accepting(); },
                           [&] {
                             for (std::int32_t piece : {1000, 200, 50})
                               ASSERT_TRUE(server.machine().insert(piece, piece < 500).ok());
                           }});
        // A call stuck for 15 s fails the row, and is rescued.
        QTimer rescue;
        armRescue(rescue);
        Play host(
            std::move(steps), [&] { rescue.start(); }, 15000);
        server.machine().setState(wire::kStateAccepting);
        ASSERT_TRUE(server.waitUntil([&] { return returned; }, 30000)) << "the call never returned";
        rescue.stop();
        EXPECT_TRUE(host.done());
        // It took no time of its own beyond the stop's reply, or its wait.
        EXPECT_LE(returnedMs - calledMs, reply.afterMs - 500);
        EXPECT_TRUE(result) << till->ErrorCode() << " " << till->ErrorDescription();
        EXPECT_EQ(till->ErrorCode(), 0);
        EXPECT_EQ(in, call.in);
        EXPECT_EQ(out, call.out);
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Hay un saldo disponible de 5,00 EUR"), boxes.end())
            << "the operator was not told what the first charge left";
        EXPECT_TRUE(server.waitUntil([&] { return atRest(); })) << "the machine still runs an operation";
        EXPECT_EQ(held() - heldBefore, 500 + in - out);

        // The call after it: a charge paid with 20,00, only its own.
        lines.clear();
        Play customer({{[&] { return charge() && accepting(); },
                        [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}});
        std::int32_t nextIn = -7, nextOut = -7;
        EXPECT_TRUE(till->Charge(1250, nextIn, nextOut)) << till->ErrorDescription();
        EXPECT_TRUE(customer.done());
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Disabled correcte"), 1);
        EXPECT_EQ(nextIn, 2000);
        EXPECT_EQ(nextOut, 750);
        EXPECT_TRUE(server.waitUntil([&] { return atRest(); }));
        EXPECT_EQ(held() - heldBefore, 500 + in - out + nextIn - nextOut);
        EXPECT_FALSE(server.machine().insert(1000, false).ok()) << "the machine still takes money";
        server.clearScripts();
      }
}

// The stop the object owes is refused a second after it went out (a machine
// that says no, as one busy with another till's sale does), while the host's
// next call waits for it: the call's own stop does not follow the refusal at
// once, which would hammer such a machine, but after a pause; then the
// machine stops, the operator is told the 5,00 and the call sells.
TEST_F(OwedStop, TheCallsOwnStopDoesNotFollowTheRefusalOfTheOwedOneAtOnce) {
  server.timeline().setManual(true);
  // A stop sent again sooner than this after a refusal hammers the machine.
  constexpr double kAtOnceMs = 1000;
  std::vector<double> stopsAt;  // the clock's time of each stop that reached the machine
  QObject::connect(&server, &ControllerServer::frameReceived, [&](const QString& body) {
    if (body.startsWith(QString::number(wire::C_DISABLE) + "|")) stopsAt.push_back(clock.monotonicMs());
  });
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard ? "OnErrorDiscard" : "without OnErrorDiscard");
    till->setOnErrorDiscard(discard);
    connect();
    boxes.clear();
    till->model().setTiempoAbort(1);
    chargeLeftStopped(clock);
    till->model().setTiempoAbort(0);
    server.clearReceived();
    lines.clear();
    stopsAt.clear();
    server.script(wire::C_DISABLE, ReplyScript::answer(kRefusedStop, 1, Delivery::after(1000)));

    bool returned = false, result = false;
    std::int32_t in = -7, out = -7;
    double refusedMs = 0;
    Play host({{[&] { return stopsAt.size() == 1; },
                [&] {
                  pass(500);
                  QTimer::singleShot(0, [&] {
                    result = till->Charge(1250, in, out);
                    returned = true;
                  });
                }},
               {[&] { return std::find(lines.begin(), lines.end(), "Charge Inici") != lines.end(); },
                [&] {
                  pass(600);
                  refusedMs = clock.monotonicMs();
                }},
               // The call has heard the refusal: it read the balance left.
               {[&] { return !sent({wire::C_VALUEIN}).empty(); }, [&] { pass(6000); }},
               {[&] { return charge() && accepting(); },
                [&] {
                  for (std::int32_t piece : {1000, 200, 50})
                    ASSERT_TRUE(server.machine().insert(piece, piece < 500).ok());
                }}});
    server.machine().setState(wire::kStateAccepting);
    ASSERT_TRUE(server.waitUntil([&] { return returned; }, 30000)) << "the call never returned";
    EXPECT_TRUE(host.done());
    ASSERT_EQ(stopsAt.size(), 2u) << "the owed stop and the call's own";
    EXPECT_GE(stopsAt[1] - refusedMs, kAtOnceMs) << "the call's stop followed the refusal at once";
    EXPECT_TRUE(result) << till->ErrorCode() << " " << till->ErrorDescription();
    EXPECT_EQ(in, 1250);
    EXPECT_EQ(out, 0);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Hay un saldo disponible de 5,00 EUR"), boxes.end());
    EXPECT_TRUE(server.waitUntil([&] { return atRest(); })) << "the machine still runs an operation";
    server.clearScripts();
  }
}

// The link goes dead (a pulled cable, a hung controller) right after the
// stop goes out, and the host's next call comes half a second later: the
// call tells the lost link (90) within the bound a window keeps for a
// silent link, counted from the last word heard, and the call after it
// connects again and sells.
TEST_F(OwedStop, TheNextCallTellsALinkThatDiedUnderTheStop) {
  // A window tells a silent link within 20 s of quiet and the state
  // question's 5 s wait: the same bound, though here the stop's own reply
  // wait runs first.
  constexpr double kBoundMs = 25000;
  // The test's clock moves in steps of its own, and on a loaded machine a
  // few of them pass between the client's end of the call and its return.
  constexpr double kClockStepMs = 100, kStepsAfterTheEnd = 10;
  server.timeline().setManual(true);
  // While the link is dead and the client has not seen it end, its waits
  // run on the test's clock, which moves in steps meanwhile.
  bool silent = false;
  double silentSinceMs = 0;
  QTimer pump;
  QObject::connect(&pump, &QTimer::timeout, [&] {
    if (silent && till->machine().State() != 0) clock.advance(std::chrono::milliseconds(int(kClockStepMs)));
  });
  pump.start(1);
  struct Call {
    const char* name;
    std::function<bool(testing::Till&, std::int32_t& out)> make;
  } calls[] = {
      {"Charge",
       [](testing::Till& t, std::int32_t& out) {
         std::int32_t in = -7;
         return t.till->Charge(1250, in, out);
       }},
      {"Pay", [](testing::Till& t, std::int32_t& out) { return t.till->Pay(500, out); }},
  };
  for (const auto& call : calls)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(call.name) + (discard ? ", OnErrorDiscard" : ""));
      till->setOnErrorDiscard(discard);
      connect();
      till->model().setTiempoAbort(1);
      chargeLeftStopped(clock);
      till->model().setTiempoAbort(0);
      server.clearReceived();
      lines.clear();
      server.script(wire::C_DISABLE, ReplyScript::withhold(1));

      bool returned = false, result = true;
      std::int32_t out = -7;
      double returnedMs = 0;
      Play host(
          {{[&] { return !sent({wire::C_DISABLE}).empty(); },
            [&] {
              server.hangLinks();
              silent = true;
              silentSinceMs = clock.monotonicMs();
              clock.advance(std::chrono::milliseconds(500));
              QTimer::singleShot(0, [&] {
                result = call.make(*this, out);
                returnedMs = clock.monotonicMs();
                returned = true;
              });
            }}},
          [&] {
            testsupport::hideEveryWindow();
            server.closeLinks();
          },
          15000);
      server.machine().setState(wire::kStateAccepting);
      ASSERT_TRUE(server.waitUntil([&] { return returned; }, 30000)) << "the call never returned";
      EXPECT_TRUE(host.done());
      EXPECT_FALSE(result);
      EXPECT_EQ(till->ErrorCode(), 90) << till->ErrorDescription();
      EXPECT_LE(returnedMs - silentSinceMs, kBoundMs + kClockStepMs * kStepsAfterTheEnd)
          << "the call told the lost link long after the last word heard";
      silent = false;
      server.clearScripts();

      // The call after it connects again, finds the first charge still
      // taking money and settles it: its 5,00 are told once, and it sells
      // 12,50 from 20,00 in an operation of its own.
      boxes.clear();
      Play customer(
          {{[&] { return charge() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}});
      std::int32_t in = -7;
      out = -7;
      EXPECT_TRUE(till->Charge(1250, in, out)) << till->ErrorDescription();
      EXPECT_TRUE(customer.done());
      EXPECT_EQ(in, 2000);
      EXPECT_EQ(out, 750);
      EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Hay un saldo disponible de 5,00 EUR"), 1);
      EXPECT_TRUE(server.waitUntil([&] { return atRest(); })) << "the machine still runs an operation";
    }
}

// The link is reset (a controller that restarts, a firewall) as the next
// call's settle reads the balance the stopped charge left: the call tells
// the lost link (90), not the read's own "no reply" (92).
TEST_F(OwedStop, ALinkResetUnderTheSettlesReadIsToldAsTheLostLink) {
  server.timeline().setManual(true);
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard ? "OnErrorDiscard" : "without OnErrorDiscard");
    resetUnderTheSettle(discard, wire::C_VALUEIN);
    till->Disconnect();
    server.machine().reset();
  }
}

// The call after the one that told the lost link connects again, to a
// machine that still stands stopped with the charge's 5,00 in: that
// operation is one left, settled before the sale. The operator is told the
// 5,00 once, and the sale is told its own money only.
TEST_F(OwedStop, TheConnectionAfterAResetUnderTheSettleSettlesTheStoppedCharge) {
  server.timeline().setManual(true);
  const struct {
    const char* name;
    int code;
    bool connectFirst;  // the host calls Connect before the sale
  } cuts[] = {{"the balance read", wire::C_VALUEIN, false},
              {"the Reset", wire::C_RESET, false},
              {"the balance read, then Connect", wire::C_VALUEIN, true}};
  for (const auto& cut : cuts)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string("the link reset at ") + cut.name + (discard ? ", OnErrorDiscard" : ""));
      boxes.clear();
      const std::int64_t heldBefore = held();
      resetUnderTheSettle(discard, cut.code);
      ASSERT_EQ(server.machine().state(), wire::kStateStopped);
      if (cut.connectFirst) {
        EXPECT_TRUE(till->Connect()) << till->ErrorDescription();
      }
      Play customer(
          {{[&] { return charge() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}});
      std::int32_t in = -7, out = -7;
      EXPECT_TRUE(till->Charge(1250, in, out)) << till->ErrorCode() << " " << till->ErrorDescription();
      EXPECT_TRUE(customer.done());
      EXPECT_EQ(in, 2000);
      EXPECT_EQ(out, 750);
      EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Hay un saldo disponible de 5,00 EUR"), 1)
          << "the operator is told the stopped charge's 5,00 once";
      EXPECT_TRUE(server.waitUntil([&] { return atRest(); })) << "the machine still runs an operation";
      EXPECT_EQ(held() - heldBefore, 500 + 2000 - 750);
      till->Disconnect();
      server.machine().reset();
    }
}

// What may come between the call that told the lost link and the sale: the
// next connection meets a reset of its own (a call more tells 90), its settle
// does, or the controller restarted meanwhile and stands at rest with nothing
// open. However many calls it takes, the 5,00 is told at most once and the
// sale is told its own money only.
TEST_F(OwedStop, TheStoppedChargeFoundByANewLinkIsSettledOnceWhateverComesBetween) {
  server.timeline().setManual(true);
  const struct {
    const char* name;
    int code;        // the command whose first reply is a reset (-1 none)
    bool restarted;  // the controller restarted at rest with nothing open
    int failing;     // the calls told as the lost link before the sale
    int boxesOf500;  // the times the operator is told the 5,00
  } betweens[] = {{"the next connection's start-up reset", wire::C_STARTUP, false, 1, 1},
                  {"the next connection's balance read reset", wire::C_VALUEIN, false, 1, 1},
                  {"the next settle's Reset reset", wire::C_RESET, false, 1, 1},
                  {"the controller restarted at rest", -1, true, 0, 0}};
  for (const auto& between : betweens)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(between.name) + (discard ? ", OnErrorDiscard" : ""));
      resetUnderTheSettle(discard, wire::C_VALUEIN);
      boxes.clear();
      if (between.restarted) {
        server.machine().reset();
        server.machine().numberAfresh();
      }
      if (between.code >= 0) server.script(between.code, ReplyScript::reset(0, 1));
      std::int32_t in = -7, out = -7;
      for (int call = 0; call < between.failing; ++call) {
        EXPECT_FALSE(till->Charge(1250, in, out));
        EXPECT_EQ(till->ErrorCode(), 90) << till->ErrorDescription();
      }
      server.clearScripts();
      Play customer(
          {{[&] { return charge() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}});
      EXPECT_TRUE(till->Charge(1250, in, out)) << till->ErrorCode() << " " << till->ErrorDescription();
      EXPECT_TRUE(customer.done());
      EXPECT_EQ(in, 2000);
      EXPECT_EQ(out, 750);
      EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Hay un saldo disponible de 5,00 EUR"), between.boxesOf500)
          << "the boxes: " << ::testing::PrintToString(boxes) << "\n"
          << ::testing::PrintToString(lines);
      EXPECT_TRUE(server.waitUntil([&] { return atRest(); })) << "the machine still runs an operation";
      till->Disconnect();
      server.machine().reset();
    }
}

// The host reads the object's figures (as a till does before each call)
// while the charge left stopped with 5,00 stands on the machine, and the next
// charge's settle then meets a link reset at its balance read (90). The call
// after it connects again and sells: whatever the figures' read did to the
// stopped machine, the operator is told the 5,00 the machine kept once.
TEST_F(OwedStop, AStoppedChargeBehindTheFiguresReadIsStillToldOnce) {
  server.timeline().setManual(true);
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard ? "OnErrorDiscard" : "without OnErrorDiscard");
    till->setOnErrorDiscard(discard);
    connect();
    const std::int64_t heldBefore = held();
    till->model().setTiempoAbort(1);
    chargeLeftStopped(clock);
    till->model().setTiempoAbort(0);
    boxes.clear();
    EXPECT_EQ(till->ShowDecimals(), 2);
    server.script(wire::C_VALUEIN, ReplyScript::reset(0, 1));
    std::int32_t in = -7, out = -7;
    EXPECT_FALSE(till->Charge(1250, in, out));
    EXPECT_EQ(till->ErrorCode(), 90) << till->ErrorDescription();
    server.clearScripts();
    Play customer(
        {{[&] { return charge() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}});
    EXPECT_TRUE(till->Charge(1250, in, out)) << till->ErrorCode() << " " << till->ErrorDescription();
    EXPECT_TRUE(customer.done());
    EXPECT_EQ(in, 2000);
    EXPECT_EQ(out, 750);
    EXPECT_EQ(held() - heldBefore, 500 + 2000 - 750);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Hay un saldo disponible de 5,00 EUR"), 1)
        << "the boxes: " << ::testing::PrintToString(boxes);
    till->Disconnect();
    server.machine().reset();
  }
}

// The host ends the link (Disconnect, or the object goes with the end of the
// program) while the stop is on the wire, and the stop's answer comes during
// the end's own wait: the stop goes no further, since nothing may follow the
// end on the link; a new connection sells as ever.
TEST_F(OwedStop, NothingFollowsTheEndOfTheLinkWhileTheStopIsOnTheWire) {
  server.timeline().setManual(true);
  const struct {
    const char* name;
    bool objectGoes;
  } ends[] = {{"Disconnect", false}, {"the object goes", true}};
  for (const auto& end : ends) {
    SCOPED_TRACE(end.name);
    if (!till) till = std::make_unique<LumoTillwarden>();
    connect();
    till->model().setTiempoAbort(1);
    chargeLeftStopped(clock);
    till->model().setTiempoAbort(0);
    server.script(wire::C_DISABLE, ReplyScript::delayed(1000, 1));
    server.clearReceived();
    server.machine().setState(wire::kStateAccepting);
    ASSERT_TRUE(server.waitUntil([&] { return !sent({wire::C_DISABLE}).empty(); }));
    // The stop's answer comes while the end waits for its own.
    QTimer::singleShot(0, [&] { pass(1000); });
    if (end.objectGoes)
      till.reset();
    else
      till->Disconnect();
    server.waitUntil([] { return false; }, 300);
    const auto& frames = server.received();
    const auto terminate =
        std::find_if(frames.begin(), frames.end(), [](const auto& f) { return f.code == wire::C_TERMINATE; });
    ASSERT_NE(terminate, frames.end());
    EXPECT_TRUE(std::next(terminate) == frames.end()) << "a frame after the end: " << std::next(terminate)->body;
    server.clearScripts();
    server.machine().setState(wire::kStateAtRest);
    if (end.objectGoes) continue;
    connect();
    Play customer(
        {{[&] { return charge() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}});
    std::int32_t in = -7, out = -7;
    EXPECT_TRUE(till->Charge(1250, in, out)) << till->ErrorDescription();
    EXPECT_EQ(in, 2000);
    EXPECT_EQ(out, 750);
  }
}

}  // namespace
}  // namespace lumo
