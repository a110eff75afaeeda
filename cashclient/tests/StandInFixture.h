#pragma once
// A TWarden object against the machine stand-in on loopback, with the
// blocking pauses of Connect taken out.
#include <gtest/gtest.h>

#include "cashclient/TWarden.h"
#include "cashclient/tests/ScriptedPeer.h"
#include "platform/forms/BlockingSleep.h"
#include "standins/controller/ControllerServer.h"
#include "testsupport/TestEnvironment.h"

namespace tw::testing {

inline constexpr std::int32_t kStandInSeed = 4567890;

struct StandIn : ::testing::Test {
  testsupport::TestEnvironment env;
  standins::controller::ControllerServer server;
  TWarden warden;
  platform::forms::SleepHandler previousSleep;

  void SetUp() override {
    previousSleep = platform::forms::setSleepHandler([](std::uint32_t) {});
    server.setSeed(kStandInSeed);
    ASSERT_TRUE(server.listen()) << server.errorString().toStdString();
  }
  void TearDown() override { platform::forms::setSleepHandler(previousSleep); }

  bool connect(ConnTypes type = HostMachine, std::int32_t seed = kStandInSeed) {
    return warden.Connect("127.0.0.1", server.hostPort(), server.officePort(), type, seed);
  }
  // The machine moves to `state` and the object hears of it.
  bool moveTo(int state) {
    server.machine().setState(state);
    return pumpUntil([&] { return warden.State() == state; });
  }
  // The body of the last frame the stand-in received, "" when none.
  std::string lastFrame() const { return server.received().empty() ? "" : server.received().back().body; }
};

}  // namespace tw::testing
