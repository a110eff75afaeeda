// A charge given up at the inactivity question with 5,00 in, on a machine
// deaf to every stop: the window's stop, and each the settle sends after
// it, count within the settle's bound, which runs from the charge's last
// word; a stop still waiting for its reply when the bound falls waits no
// longer. The call returns at the bound with error 35 and the 5,00.
//
// Time runs on the test's clock for the client and the machine alike, in
// steps of ten milliseconds every two, from the window's stop on; the
// machine reports its state every half second of it meanwhile, so that the
// settle looks at the clock between its own ticks (and the client, which
// raises events only once frames pause for 50 ms, still raises them).
#include <gtest/gtest.h>

#include <QTimer>

#include <optional>

#include "payment/screens/Cobrar.h"
#include "payment/tests/TillFixture.h"

namespace lumo {
namespace {

using standins::controller::Delivery;
using standins::controller::ReplyScript;
using testing::Play;

constexpr double kBoundMs = 30000;
// The settle looks at the clock on each report, which the client raises
// within a few steps.
constexpr double kToleranceMs = 1500;

// Only a backstop in real time: a loaded machine moves the clock slowly.
constexpr int kBackstopMs = 120000;

const std::string kRefusedStop = "$9|0|37|Dispositivo ocupado#";

struct SettleBound : testing::ClockedTill {
  bool running = false;  // the clock runs on
  QTimer runner;

  void SetUp() override {
    ClockedTill::SetUp();
    server.timeline().setManual(true);
    runner.setInterval(2);
    QObject::connect(&runner, &QTimer::timeout, [this] {
      if (running) pass(10);
    });
    runner.start();
  }
  void TearDown() override {
    running = false;
    server.repeatState(0);
    ClockedTill::TearDown();
  }
};

TEST_F(SettleBound, AStopStillAwaitedEndsAtTheBound) {
  const auto stops = [&] { return sent({wire::C_DISABLE}).size(); };
  const struct {
    const char* name;
    std::vector<ReplyScript> replies;  // to the stops in turn; never answered after them
    std::size_t stops;                 // sent within the bound
  } rows[] = {
      // Stops at 0 and 15 s, each waited for 10 s, the pause between.
      {"every stop never answered", {}, 2},
      // Stops at 0, 15 and 24 s: the bound falls 6 s into the third's wait.
      {"the second stop refused 4 s late",
       {ReplyScript::withhold(1), ReplyScript::answer(kRefusedStop, 1, Delivery::after(4000))},
       3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    server.clearScripts();
    server.machine().reset();
    till = std::make_unique<LumoTillwarden>();
    answerInTurn();
    connect();
    till->model().setTiempoAbort(1);
    server.script(wire::C_DISABLE, ReplyScript::withhold());
    for (auto reply = row.replies.rbegin(); reply != row.replies.rend(); ++reply)
      server.script(wire::C_DISABLE, *reply);
    answers = {7};
    std::optional<double> lastWordMs;
    Play play({{[&] { return charge() && accepting(); },
                [&] {
                  ASSERT_TRUE(server.machine().insert(500, false).ok());
                  lastWordMs = clock.monotonicMs();
                }},
               // The inactivity question answered No: the window's stop is on the wire.
               {[&] { return stops() == 1; },
                [&] {
                  server.repeatState(500);
                  running = true;
                }}},
              testsupport::hideEveryWindow, kBackstopMs);
    // A call still running two minutes of the clock past its coin is rescued.
    QTimer rescue;
    armRescue(rescue);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (lastWordMs && clock.monotonicMs() - *lastWordMs > 120000 && !rescue.isActive()) {
        ADD_FAILURE() << "the call still ran two minutes after its last word, and was rescued";
        rescue.start();
      }
    });
    watch.start(5);
    std::int32_t in = -7, out = -7;
    const bool result = till->Charge(1250, in, out);
    running = false;
    rescue.stop();
    watch.stop();
    server.repeatState(0);
    EXPECT_TRUE(play.done());
    ASSERT_TRUE(lastWordMs);
    const double tookMs = clock.monotonicMs() - *lastWordMs;
    EXPECT_FALSE(result);
    EXPECT_EQ(till->ErrorCode(), 35) << till->ErrorDescription();
    EXPECT_EQ(in, 500);
    EXPECT_EQ(out, 0);
    EXPECT_GE(tookMs, kBoundMs - kToleranceMs) << "the settle gave up before its bound";
    EXPECT_LE(tookMs, kBoundMs + kToleranceMs) << "the call went on past the bound";
    EXPECT_EQ(stops(), row.stops);
    till->Disconnect();
  }
}

}  // namespace
}  // namespace lumo
