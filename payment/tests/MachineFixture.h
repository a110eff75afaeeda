#pragma once
// A TWarden object connected to the machine stand-in on loopback, started,
// with a data model over it and the test's own registry and library folder.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "cashclient/TWarden.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/LibraryFolder.h"
#include "payment/windows/OperationFeed.h"
#include "payment/windows/OwedEmptying.h"
#include "platform/forms/BlockingSleep.h"
#include "standins/controller/ControllerServer.h"
#include "testsupport/TestEnvironment.h"
#include "wire/Codes.h"

namespace lumo::testing {

inline constexpr std::int32_t kSeed = 4567890;

// Coins 1, 2, 5 and notes 500, 1000, with levels the tests set.
inline standins::controller::MachineConfig smallMachine() {
  standins::controller::MachineConfig config = standins::controller::MachineConfig::euro();
  config.denominations.clear();
  for (std::int32_t value : {1, 2, 5}) config.denominations.push_back({value, true, 0, 500, 0, 0});
  for (std::int32_t value : {500, 1000}) config.denominations.push_back({value, false, 0, 50, 0, 0});
  return config;
}

struct Machine : ::testing::Test {
  explicit Machine(const standins::controller::MachineConfig& config = standins::controller::MachineConfig::euro())
      : server(config) {}

  testsupport::TestEnvironment env;
  standins::controller::ControllerServer server;
  tw::TWarden warden;
  DadesGlobals dg;
  std::optional<OperationFeed> feed;
  std::optional<OwedEmptying> owed;
  platform::forms::SleepHandler previousSleep;
  bool stateChangeRaised = false;

  void SetUp() override {
    previousSleep = platform::forms::setSleepHandler([](std::uint32_t) {});
    setLibraryFolder(env.root() / "lib");
    server.setSeed(kSeed);
    ASSERT_TRUE(server.listen()) << server.errorString().toStdString();
    dg.TW = &warden;
    feed.emplace(warden, dg);
    owed.emplace(dg, [] { return true; });
  }
  void TearDown() override {
    setLibraryFolder({});
    platform::forms::setSleepHandler(previousSleep);
  }

  // Connected and started, without the data model, once the start-up's
  // state change has been raised: it comes through the client's event
  // queue, and coming late it would reach a window the test has opened.
  void start() {
    ASSERT_TRUE(warden.Connect("127.0.0.1", server.hostPort(), server.officePort(), tw::HostMachine, kSeed))
        << warden.ErrorDescription();
    QObject::connect(&warden, &tw::TWarden::StateChange,
                     [this](std::uint8_t, std::uint8_t) { stateChangeRaised = true; });
    ASSERT_TRUE(warden.StartUp(0)) << warden.ErrorDescription();
    ASSERT_TRUE(server.waitUntil([this] { return stateChangeRaised; })) << "no state change after the start-up";
  }
  void startAndLoad() {
    start();
    dg.Inicialitzar();
  }
  void setLevel(std::int32_t value, int pieces, bool coin = true) {
    server.machine().find(value, coin)->level = pieces;
  }
  // The next command of `code` gets these bytes instead of the machine's reply.
  void reply(int code, const std::string& bytes) {
    server.script(code, standins::controller::ReplyScript::answer(bytes, 1));
  }
};

}  // namespace lumo::testing
