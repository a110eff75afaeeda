// A link that goes silent where no money window watches it (idle between
// sales, right after an operation, during the connection's start): the call
// that meets it first tells the lost link within the bound a window keeps,
// and the next call connects again and sells.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "payment/screens/Cobrar.h"
#include "payment/tests/TillFixture.h"
#include "testsupport/ManualClock.h"

namespace lumo {
namespace {

using standins::controller::ControllerServer;
using testing::Play;
using namespace std::chrono_literals;

// A window tells a silent link within 20 s of quiet and the state
// question's 5 s wait, counted from the last word heard.
constexpr double kBoundMs = 25000;
// How far the test's clock moves at each of its steps while the client
// waits on the dead link.
constexpr auto kStep = 100ms;

struct SilentBetweenCalls : testing::Till {
  SilentBetweenCalls() : Till(standins::controller::MachineConfig::euro()) {}

  testsupport::ManualClock clock;
  // The link is dead and the client has not seen it end yet: the client's
  // waits on it run on the test's clock, which moves in steps meanwhile.
  bool silent = false;
  double silentSinceMs = 0;
  QTimer pump;

  void SetUp() override {
    Till::SetUp();
    // No inactivity question ends a window.
    ASSERT_EQ(platform::registry::setValue("SOFTWARE\\Tillwarden\\TWLumo", "TempsAbort",
                                           {platform::registry::Type::DWord, {}, 0u, {}}),
              platform::registry::kSuccess);
    QObject::connect(&pump, &QTimer::timeout, [this] {
      if (silent && till->machine().State() != 0) clock.advance(kStep);
    });
    pump.start(1);
    // The next connection is alive again.
    QObject::connect(&server, &ControllerServer::linkOpened, [this] { silent = false; });
  }

  void goSilent() {
    server.hangLinks();
    silent = true;
    silentSinceMs = clock.monotonicMs();
  }
};

// Three ways the link goes silent, each met first by a charge of 12,50 and
// by a pay-out of 5,00, with OnErrorDiscard False and True: of four calls in
// a row, the first tells 90 within the bound, and the three after it connect
// again and sell.
TEST_F(SilentBetweenCalls, TheFirstCallTellsTheLostLinkAndTheNextSells) {
  struct Road {
    const char* name;
    std::function<void()> before;  // from a new connection up to the first call
    int silentAt;                  // the link goes silent as this command comes in the first call (-1: none)
  };
  const Road roads[] = {
      {"idle between sales",
       [&] {
         connect();
         goSilent();
         clock.advance(10min);
       },
       -1},
      {"right after a completed pay-out",
       [&] {
         connect();
         std::int32_t out = -7;
         ASSERT_TRUE(till->Pay(500, out)) << till->ErrorDescription();
         goSilent();
       },
       -1},
      {"in the connection, after its start-up", [] {}, wire::C_GETCOUNTRYCODES},
      {"in the connection, once the denominations are read", [] {}, wire::C_GETINHIBITSTATE},
  };
  struct Call {
    const char* name;
    bool charges;  // a charge of 12,50 paid with 20,00; else a pay-out of 5,00
    std::int64_t stockMoved;
  };
  const Call calls[] = {{"Charge", true, 1250}, {"Pay", false, -500}};

  for (const Road& road : roads)
    for (const Call& call : calls)
      for (const bool discard : {false, true}) {
        SCOPED_TRACE(std::string(road.name) + ", " + call.name + (discard ? ", OnErrorDiscard" : ""));
        till->setOnErrorDiscard(discard);
        // The change the earlier rows paid out is back.
        for (const auto& d : server.machine().config().denominations)
          server.machine().find(d.value, d.coin)->level = d.initialLevel;
        till->Disconnect();
        road.before();
        bool armed = road.silentAt >= 0;
        const auto hook = QObject::connect(&server, &ControllerServer::frameReceived, [&] {
          if (armed && server.received().back().code == road.silentAt) {
            armed = false;
            goSilent();
          }
        });
        const std::int64_t stockBefore = server.machine().stockValue();
        for (int i = 0; i < 4; ++i) {
          SCOPED_TRACE("call " + std::to_string(i + 1));
          lines.clear();
          // The customer pays once the charge window shows the machine
          // accepting; should the call not end, the dead link is closed.
          Play play({{[&] { return accepting() && testing::shownWindow<Cobrar>("Cobrar"); },
                      [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}},
                    [&] {
                      testsupport::hideEveryWindow();
                      server.closeLinks();
                    });
          const double startMs = clock.monotonicMs();
          std::int32_t in = 0, out = -7;
          const bool result = call.charges ? till->Charge(1250, in, out) : till->Pay(500, out);
          const double returnedMs = clock.monotonicMs();
          const auto told = traces();
          if (i == 0) {
            EXPECT_FALSE(result);
            EXPECT_EQ(till->ErrorCode(), 90) << till->ErrorDescription();
            EXPECT_EQ(till->ErrorDescription(), "Error de comunicación con Tillwarden (HLSV)");
            EXPECT_LE(returnedMs - std::max(startMs, silentSinceMs), kBoundMs)
                << "the call told the lost link long after the last word heard";
            continue;
          }
          EXPECT_TRUE(result) << till->ErrorDescription();
          EXPECT_EQ(till->ErrorCode(), 0) << till->ErrorDescription();
          EXPECT_EQ(in, call.charges ? 2000 : 0);
          EXPECT_EQ(out, call.charges ? 750 : 500);
          if (call.charges) {
            EXPECT_TRUE(play.done());
          }
          if (i == 1) {
            EXPECT_NE(std::find(told.begin(), told.end(), "Connect Fi"), told.end()) << "connected again";
          }
        }
        QObject::disconnect(hook);
        EXPECT_EQ(server.machine().stockValue() - stockBefore, 3 * call.stockMoved) << "three sales, no more";
        silent = false;
      }
}

// The link is lost as one of the connection's commands comes: silent after
// the start-up (that command waits out its 5 s, the state question its
// 5 s), or reset under the start-up, while the model loads, the machine is
// set or the balance is read. A reset that cuts a command's own wait short leaves that
// command unanswered (92), not refused for the loss (90). The
// connection loads the model, sets the machine and reads the balance past
// their failures; whichever of them met the loss, the connection fails with
// it within the bound and tells no balance, and the next one connects and
// sells.
TEST_F(SilentBetweenCalls, AConnectionWhoseStartLosesTheLinkFailsWithTheLoss) {
  // A command's wait and the state question's, and the test clock's steps.
  constexpr double kConnectionBoundMs = 11000;
  const std::function<void()> silence = [&] { goSilent(); }, reset = [&] { server.resetLinks(); };
  const struct {
    const char* name;
    int lostAt;  // the link is lost as this command comes
    std::function<void()> lose;
  } roads[] = {
      {"silent reading the denominations", wire::C_GETCCDENOMINATIONS, silence},
      {"silent reading the levels", wire::C_GETINHIBITSTATE, silence},
      {"silent setting the machine", wire::C_SETPROPERTY, silence},
      {"silent reading the balance", wire::C_VALUEIN, silence},
      {"reset under the start-up", wire::C_STARTUP, reset},
      {"reset reading the denominations", wire::C_GETCCDENOMINATIONS, reset},
      {"reset reading the levels", wire::C_GETINHIBITSTATE, reset},
      {"reset setting the machine", wire::C_SETPROPERTY, reset},
      {"reset reading the balance", wire::C_VALUEIN, reset},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    till->Disconnect();
    boxes.clear();
    bool armed = true;
    const auto hook = QObject::connect(&server, &ControllerServer::frameReceived, [&] {
      if (armed && server.received().back().code == road.lostAt) {
        armed = false;
        road.lose();
      }
    });
    const double startMs = clock.monotonicMs();
    EXPECT_FALSE(till->Connect()) << "connected on a lost link";
    const double returnedMs = clock.monotonicMs();
    QObject::disconnect(hook);
    EXPECT_FALSE(armed) << "the connection never sent the command";
    EXPECT_EQ(till->ErrorCode(), 90) << till->ErrorDescription();
    EXPECT_EQ(till->ErrorDescription(), "Error de comunicación con Tillwarden (HLSV)");
    EXPECT_LE(returnedMs - std::max(startMs, silentSinceMs), kConnectionBoundMs)
        << "the connection told the lost link long after the last word heard";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    silent = false;

    ASSERT_TRUE(till->Connect()) << till->ErrorDescription();
    Play customer({{[&] { return accepting() && testing::shownWindow<Cobrar>("Cobrar"); },
                    [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}});
    std::int32_t in = -7, out = -7;
    EXPECT_TRUE(till->Charge(1250, in, out)) << till->ErrorDescription();
    EXPECT_TRUE(customer.done());
    EXPECT_EQ(in, 2000);
    EXPECT_EQ(out, 750);
  }
}

}  // namespace
}  // namespace lumo
