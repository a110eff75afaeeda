// The client against the machine stand-in: in process, and as the service
// program that Connect starts when nothing listens on this PC.
#include <gtest/gtest.h>

#include <signal.h>

#include <QElapsedTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "cashclient/HostUtils.h"
#include "cashclient/TWarden.h"
#include "cashclient/tests/StandInFixture.h"
#include "platform/forms/BlockingSleep.h"
#include "platform/process/Process.h"
#include "platform/registry/Registry.h"
#include "standins/controller/ControllerServer.h"
#include "testsupport/ManualClock.h"
#include "testsupport/OwnNetwork.h"
#include "testsupport/RefusingPort.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WantOf.h"

using namespace tw;
using standins::controller::ControllerServer;
namespace fs = std::filesystem;

using tw::testing::StandIn;

namespace {

constexpr std::int32_t kSeed = tw::testing::kStandInSeed;

}  // namespace

TEST_F(StandIn, Handshakes) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    ConnTypes type;
    std::int32_t seed;
    bool connected;
  };
  const Case cases[] = {
      {"host port", [] {}, HostMachine, kSeed, true},
      {"office port", [] {}, BackOffice, kSeed, true},
      {"wrong seed", [] {}, HostMachine, kSeed + 1, false},
      {"version 4", [&] { server.setProtocolVersion(4); }, HostMachine, kSeed, false},
      {"version 6", [&] { server.setProtocolVersion(6); }, HostMachine, kSeed, false},
      {"refused", [&] { server.setRefuseHandshake(true); }, HostMachine, kSeed, false},
  };
  for (const auto& c : cases) {
    server.setProtocolVersion(5);
    server.setRefuseHandshake(false);
    c.arrange();
    EXPECT_EQ(connect(c.type, c.seed), c.connected) << c.name;
    EXPECT_EQ(warden.ErrorCode(), c.connected ? 0 : 90) << c.name;
    warden.Disconnect();
  }
}

TEST_F(StandIn, MachineAnswersCommandsAndProperties) {
  ASSERT_TRUE(connect());
  ASSERT_TRUE(warden.StartUp(0));
  EXPECT_EQ(warden.MaxPayout(), server.machine().property(wire::P_MaxPayout));
  EXPECT_EQ(warden.BCMinValue(), server.machine().property(wire::P_BCMinValue));
  EXPECT_EQ(warden.CoinsLowLevel(), server.machine().property(wire::P_CoinsLowLevel));
  EXPECT_EQ(warden.ConfigID(), server.machine().property(wire::P_ConfigID));

  std::int32_t coins = -1, notes = -1;
  EXPECT_TRUE(warden.GetCounters(coins, notes));
  EXPECT_EQ(coins, server.machine().coinCounter());
  EXPECT_EQ(notes, server.machine().noteCounter());

  warden.setMaxPayout(12345);
  EXPECT_EQ(warden.ErrorCode(), 0) << warden.ErrorDescription();
  EXPECT_EQ(server.machine().property(wire::P_MaxPayout), 12345);
  EXPECT_EQ(warden.MaxPayout(), 12345);
}

// Error 39 refuses a negative charge at the machine and a negative pay-out
// in the client itself; the till shows both the same way, in the language
// in use from the start and after each change of it.
TEST_F(StandIn, AnErrorReadsTheSameWhetherTheMachineOrTheClientWordsIt) {
  ASSERT_TRUE(connect());
  ASSERT_TRUE(warden.StartUp(0));
  struct Case {
    std::optional<Idiomas> language;
    const char* text;
  };
  const Case cases[] = {{std::nullopt, "Valor no soportado"}, {Eng, "Invalid Value"}, {Esp, "Valor no soportado"}};
  for (const auto& c : cases) {
    if (c.language) {
      ASSERT_TRUE(warden.SetLanguage(*c.language));
    }
    EXPECT_FALSE(warden.Totalize(-500, true));
    EXPECT_EQ(warden.ErrorCode(), 39);
    EXPECT_EQ(warden.ErrorDescription(), c.text) << "refused by the machine";
    EXPECT_FALSE(warden.Pay(-500, false));
    EXPECT_EQ(warden.ErrorCode(), 39);
    EXPECT_EQ(warden.ErrorDescription(), c.text) << "refused by the client";
  }
}

TEST_F(StandIn, WithheldReplyAndDroppedLink) {
  warden.setWaits({2000, 200});
  ASSERT_TRUE(connect());
  ASSERT_TRUE(warden.StartUp(0));
  server.script(wire::C_GETCOUNTERS, standins::controller::ReplyScript::withhold(1));
  std::int32_t coins = 0, notes = 0;
  EXPECT_FALSE(warden.GetCounters(coins, notes));
  EXPECT_EQ(warden.ErrorCode(), 92);

  std::vector<int> states;
  QObject::connect(&warden, &TWarden::StateChange, [&](std::uint8_t now, std::uint8_t) { states.push_back(now); });
  server.script(wire::C_GETCOUNTERS, standins::controller::ReplyScript::close(0, 1));
  EXPECT_FALSE(warden.GetCounters(coins, notes));
  EXPECT_EQ(warden.ErrorCode(), 92);
  EXPECT_EQ(warden.State(), 0);
  // The start-up's state change still waited for its tick: the end of the
  // link comes behind it, after the wait.
  EXPECT_TRUE(states.empty());
  EXPECT_TRUE(tw::testing::pumpUntil([&] { return states.size() == 2; }));
  EXPECT_EQ(states, (std::vector<int>{1, 0}));
}

// A command sent with no reply wait tells how it ended: a reply accepting
// or refusing it, or none, its wait run out or its link ended. A caller
// sends a refused stop again only after a pause, and one never answered at
// once, so a refusal and a silence must not read alike.
TEST_F(StandIn, AnUnawaitedCommandTellsAcceptedRefusedAndUnansweredApart) {
  using End = TWarden::UnawaitedEnd;
  using standins::controller::ReplyScript;
  const struct {
    const char* name;
    std::optional<ReplyScript> script;
    int waitMs;  // the clock's time passed with no reply
    End end;
  } rows[] = {
      {"accepted", std::nullopt, 0, End::Accepted},
      {"refused", ReplyScript::answer("$9|0|37|Dispositivo ocupado#", 1), 0, End::Refused},
      {"never answered", ReplyScript::withhold(1), 10001, End::Unanswered},
      {"the link closed under it", ReplyScript::close(0, 1), 0, End::Unanswered},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(connect());
    ASSERT_TRUE(warden.StartUp(0));
    if (row.script) server.script(wire::C_DISABLE, *row.script);
    testsupport::ManualClock clock;
    std::optional<End> end;
    ASSERT_TRUE(warden.sendUnawaited(TWarden::Unawaited::Disable, [&](End how) { end = how; }));
    if (row.waitMs > 0) {
      tw::testing::pumpFor(300);
      EXPECT_FALSE(end) << "ended before its wait ran out";
      clock.advance(std::chrono::milliseconds(row.waitMs));
    }
    EXPECT_TRUE(tw::testing::pumpUntil([&] { return end.has_value(); }));
    EXPECT_EQ(end, row.end);
    server.clearScripts();
    warden.Disconnect();
  }
}

// A link that ends without a close, reset by the controller or dropped by
// the network (found out by the keep-alive), is lost as a closed one is:
// State 0 and its change raised, and the lost link's error for the
// commands after it. Qt reads a bare reset as the stream's end, so the
// reset takes the close's path; only the dropped link reaches the socket's
// error path, whose cause the description carries. That row needs a
// network of the test's own (root): without one the test is skipped, and
// fails under CI.
TEST(LostLinks, AResetOrDroppedLinkIsLostAsAClosedOne) {
  for (const bool dropped : {false, true}) {
    SCOPED_TRACE(dropped ? "dropped" : "reset");
    std::unique_ptr<testsupport::OwnNetwork> network;
    if (dropped) {
      std::string whyNot;
      network = testsupport::OwnNetwork::enter(whyNot);
      if (!network) TW_SKIP_FOR_WANT_OF(whyNot);
    }
    testsupport::TestEnvironment env;
    ControllerServer server;
    server.setSeed(kSeed);
    ASSERT_TRUE(server.listen()) << server.errorString().toStdString();
    TWarden warden;
    ASSERT_TRUE(warden.Connect("127.0.0.1", server.hostPort(), server.officePort(), HostMachine, kSeed));
    ASSERT_TRUE(warden.StartUp(0));
    std::vector<int> states;
    QObject::connect(&warden, &TWarden::StateChange, [&](std::uint8_t now, std::uint8_t) { states.push_back(now); });
    ASSERT_TRUE(tw::testing::pumpUntil([&] { return states == std::vector<int>{1}; }));

    QElapsedTimer clock;
    clock.start();
    if (dropped) {
      ASSERT_TRUE(network->setLoopbackUp(false));
    } else {
      server.resetLinks();
    }
    EXPECT_TRUE(tw::testing::pumpUntil([&] { return states.size() == 2; }, 8000));
    EXPECT_LT(clock.elapsed(), 8000);
    EXPECT_EQ(states, (std::vector<int>{1, 0}));
    EXPECT_EQ(warden.State(), 0);
    EXPECT_EQ(warden.ErrorCode(), 90);
    const std::string lost = "Error de comunicación con Tillwarden (HLSV)";
    EXPECT_EQ(warden.ErrorDescription().rfind(dropped ? lost + "[" : lost, 0), 0u) << warden.ErrorDescription();
    std::int32_t coins = 0, notes = 0;
    EXPECT_FALSE(warden.GetCounters(coins, notes));
    EXPECT_EQ(warden.ErrorCode(), 90);
    EXPECT_EQ(warden.ErrorDescription(), lost);
  }
}

// Nothing listens on this PC: Connect starts the service program registered
// as ConfigPath, with both ports and the seed, and connects to it.
TEST(ServiceStart, ProgramFoundThroughConfigPath) {
  testsupport::TestEnvironment env;
  const char* binDir = std::getenv("TW_BIN_DIR");
  ASSERT_NE(binDir, nullptr);
  const fs::path folder = env.driveC() / "Tillwarden";
  fs::create_directories(folder);
  fs::create_symlink(fs::path(binDir) / "TWarden", folder / "TWarden");
  platform::registry::Value path;
  path.text = "C:\\Tillwarden";
  ASSERT_EQ(platform::registry::setValue("SOFTWARE\\Tillwarden", "ConfigPath", path), platform::registry::kSuccess);

  // Two ports nobody listens on.
  const auto ports = testsupport::freeLoopbackPorts(2);
  const int hostPort = ports[0], officePort = ports[1];

  std::vector<long long> started;
  auto previousObserver =
      platform::process::setStartObserver([&](const fs::path&, long long pid) { started.push_back(pid); });
  std::vector<std::uint32_t> pauses;
  // The pause after the start lasts until the service listens (at most 10 s).
  auto previousSleep = platform::forms::setSleepHandler([&](std::uint32_t ms) {
    pauses.push_back(ms);
    tw::testing::pumpUntil([&] { return PortEscoltant(hostPort) && PortEscoltant(officePort); }, 10000);
  });

  TWarden warden;
  const bool connected = warden.Connect("127.0.0.1", hostPort, officePort, HostMachine, kSeed);
  const std::int32_t error = warden.ErrorCode();
  std::int32_t coins = -1, notes = -1;
  const bool answered = connected && warden.GetCounters(coins, notes);
  warden.Disconnect();

  platform::forms::setSleepHandler(previousSleep);
  platform::process::setStartObserver(previousObserver);
  for (long long pid : started) ::kill(pid_t(pid), SIGTERM);

  EXPECT_TRUE(connected) << error;
  EXPECT_TRUE(answered);
  EXPECT_EQ(started.size(), 1u);
  EXPECT_EQ(pauses, (std::vector<std::uint32_t>{3000}));
}
