/*
 * Drives a real TWarden against a ScriptedPeer. SetUp installs the sleep recorder and the signal
 * handlers before the test body runs; connect then opens the link, answer fixes the reply to a
 * code, and events and pauses hold what was recorded.
 */
#pragma once
// A TWarden object, a scripted controller on loopback and a record of what
// the object raised, in order, as text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cashclient/TWarden.h"
#include "cashclient/tests/ScriptedPeer.h"
#include "platform/forms/BlockingSleep.h"
#include "testsupport/TestEnvironment.h"

namespace tw::testing {

struct EngineTest : ::testing::Test {
  testsupport::TestEnvironment env;
  ScriptedPeer peer;
  TWarden warden;
  std::vector<std::string> events;
  std::vector<std::uint32_t> pauses;
  platform::forms::SleepHandler previousSleep;

  void SetUp() override {
    // The returned handler is kept for TearDown to put back; this lambda holds the fixture's
    // address and must not outlive it.
    previousSleep = platform::forms::setSleepHandler([this](std::uint32_t ms) { pauses.push_back(ms); });
    auto record = [this](std::string line) { events.push_back(std::move(line)); };
    auto n = [](auto v) { return std::to_string(v); };
    QObject::connect(&warden, &TWarden::StateChange,
                     [=](std::uint8_t c, std::uint8_t o) { record("StateChange(" + n(c) + "," + n(o) + ")"); });
    QObject::connect(&warden, qOverload<std::int32_t, std::int32_t, std::uint8_t>(&TWarden::ValueIN),
                     [=](std::int32_t c, std::int32_t t, std::uint8_t o) {
                       record("ValueIN(" + n(c) + "," + n(t) + "," + n(o) + ")");
                     });
    QObject::connect(&warden, &TWarden::MaxCoinsWarning, [=](const std::string& v, const std::string& c) {
      record("MaxCoinsWarning(" + v + "," + c + ")");
    });
    QObject::connect(&warden, &TWarden::Disabled,
                     [=](std::int32_t e, const std::string& d, std::int32_t, std::int32_t, std::uint8_t, std::uint8_t) {
                       // Only the error code and description are recorded; the other four
                       // arguments are ignored.
                       record("Disabled(" + n(e) + "," + d + ")");
                     });
    QObject::connect(&warden, &TWarden::PropertiesChangedRemotely, [=] { record("PropertiesChangedRemotely()"); });
  }
  void TearDown() override { platform::forms::setSleepHandler(previousSleep); }

  bool connect() {
    // The second port is the peer's plus one, or 1 when the peer has 65535, so it never exceeds
    // 65535.
    return warden.Connect("127.0.0.1", peer.port(), peer.port() == 65535 ? 1 : peer.port() + 1, HostMachine, peer.seed);
  }
  // Answers every frame of a code with a fixed reply.
  void answer(const std::string& code, const std::string& reply) {
    // Handlers form a chain: other codes go to the handler set before, and for one code the latest
    // answer wins.
    auto previous = peer.onFrame;
    peer.onFrame = [=, this](const std::string& body) {
      const auto f = wire::splitBody(body);
      if (f[0] == code) return peer.write(reply);
      if (previous) previous(body);
    };
  }
};

}  // namespace tw::testing
