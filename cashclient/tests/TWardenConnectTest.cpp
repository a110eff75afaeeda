/*
 * Runs the client's Connect and Terminate against a scripted controller, or against ports that
 * refuse, and reads back the result, the error code, the frames the controller got and the
 * recorded pauses. Bad arguments, a missing service and a failed handshake each have their own
 * code, and a failed handshake also closes the socket. What the controller sends or sees arrives
 * through the event loop, so tests pump events before they check it.
 */
#include "cashclient/tests/EngineFixture.h"
#include "testsupport/RefusingPort.h"

using namespace tw;
using tw::testing::EngineTest;
using tw::testing::pumpUntil;

TEST_F(EngineTest, HandshakeOutcomes) {
  struct Case {
    const char* name;
    std::string answer;
    // 2147483000 is only 647 below the largest signed 32-bit value; the overflow case must end as
    // an ordinary failed handshake with 90.
    std::int32_t challenge;
    bool connected;
    std::int32_t error;
  };
  const Case cases[] = {
      {"accepted", "$58|5#", 1000, true, 0},
      {"refused", "$59|ErrStr#", 1000, false, 90},
      {"older version", "$58|4#", 1000, false, 90},
      {"newer version", "$58|6#", 1000, false, 90},
      {"challenge overflow", "$58|5#", 2147483000, false, 90},
  };
  warden.setWaits({2000, 300});
  for (const auto& c : cases) {
    tw::testing::ScriptedPeer own;
    own.handshakeAnswer = c.answer;
    own.challenge = c.challenge;
    TWarden w;
    w.setWaits({2000, 300});
    // The office port must differ from the host port, since equal ports are refused with 19 before
    // any handshake.
    const bool result = w.Connect("127.0.0.1", own.port(), own.port() + 1, HostMachine, own.seed);
    EXPECT_EQ(result, c.connected) << c.name;
    EXPECT_EQ(w.ErrorCode(), c.error) << c.name;
    if (!c.connected) {
      tw::testing::pumpUntil([&] { return !own.connected(); }, 1000);
      EXPECT_FALSE(own.connected()) << c.name << ": the socket is closed";
    }
  }
}

TEST_F(EngineTest, ConnectChecksItsArguments) {
  struct Case {
    std::int32_t hostPort, officePort, seed, error;
  };
  const Case cases[] = {
      {8001, 8001, 123456, 19}, {0, 8002, 123456, 19},      {8001, 65536, 123456, 19},
      {8001, 8002, 99998, 24},  {8001, 8002, 10000000, 24},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(warden.Connect("10.1.2.3", c.hostPort, c.officePort, HostMachine, c.seed));
    EXPECT_EQ(warden.ErrorCode(), c.error) << c.hostPort << " " << c.officePort << " " << c.seed;
    EXPECT_EQ(warden.HostIP(), "10.1.2.3");
  }
  // The last two cases have good ports and fail only on the seed, so 8001 stays stored although no
  // Connect succeeded.
  EXPECT_EQ(warden.HostPort(), 8001) << "the ports are stored only once both pass";
  EXPECT_TRUE(pauses.empty());

  peer.seed = 99999;
  EXPECT_TRUE(connect()) << "99 999 is a valid seed";
  EXPECT_EQ(warden.SecuritySeed(), 99999);
}

TEST_F(EngineTest, NoServiceProgramGivesError26AndStartsNothing) {
  const testsupport::RefusingPort host, office;
  // Ports and seed pass the argument checks, so 26 comes from the connection attempt itself.
  EXPECT_FALSE(warden.Connect("127.0.0.1", host.port(), office.port(), HostMachine, 123456));
  EXPECT_EQ(warden.ErrorCode(), 26);
  EXPECT_TRUE(pauses.empty()) << "no service was started, so no pause";
}

TEST_F(EngineTest, TerminateThenConnectAgainPausesFirst) {
  ASSERT_TRUE(connect());
  peer.write("$106|1#");
  tw::testing::pumpUntil([&] { return warden.State() == 1; });
  answer("48", "$48|1#");
  warden.Terminate();
  EXPECT_EQ(peer.frames.back(), "48");
  EXPECT_EQ(warden.State(), 0);
  EXPECT_EQ(warden.ErrorCode(), 0);
  ASSERT_FALSE(events.empty());
  // The new state stands first: going from 1 to 0 gives StateChange(0,1).
  EXPECT_EQ(events.back(), "StateChange(0,1)") << "raised at once, not through the queue";

  EXPECT_TRUE(connect());
  // Exactly one pause: the first connect of the test adds none, the one after Terminate adds 7000.
  EXPECT_EQ(pauses, (std::vector<std::uint32_t>{7000}));
}

// A controller that passes the handshake and then answers nothing: the
// first command of the start-up sequence that goes unanswered ends the link,
// so the texts and the start-up behind it fail at once instead of each
// waiting out its own wait.
TEST_F(EngineTest, AControllerSilentAfterTheHandshakeIsDroppedAtItsFirstSilence) {
  warden.setWaits({2000, 300});
  ASSERT_TRUE(connect());
  EXPECT_FALSE(warden.SetDisplayText(2, "Iniciando"));
  EXPECT_EQ(warden.ErrorCode(), 92);
  EXPECT_TRUE(pumpUntil([&] { return !peer.connected(); }, 1000)) << "the client closed the link";
  for (std::uint8_t code = 3; code <= 32; ++code) EXPECT_FALSE(warden.SetDisplayText(code, "texto"));
  EXPECT_FALSE(warden.StartUp(0));
  // The later failures leave 92 in place.
  EXPECT_EQ(warden.ErrorCode(), 92) << warden.ErrorDescription();
  EXPECT_EQ(peer.frames, (std::vector<std::string>{"71|2|Iniciando"})) << "nothing more is sent";

  // The next connection starts afresh.
  peer.onFrame = [&](const std::string& body) {
    if (body.rfind("39|", 0) == 0) peer.write("$39|1#");
  };
  ASSERT_TRUE(connect());
  EXPECT_TRUE(warden.StartUp(0)) << warden.ErrorDescription();
}
