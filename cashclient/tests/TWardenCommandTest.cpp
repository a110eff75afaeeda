#include <QElapsedTimer>

#include "cashclient/tests/EngineFixture.h"

using namespace tw;
using tw::testing::EngineTest;
using tw::testing::pumpFor;
using tw::testing::pumpUntil;

TEST_F(EngineTest, CommandRepliesAndGuards) {
  std::int32_t coins = -1, notes = -1;
  EXPECT_FALSE(warden.GetCounters(coins, notes));
  EXPECT_EQ(warden.ErrorCode(), 1);
  EXPECT_EQ(warden.ErrorDescription(), "Comunicación no iniciada");

  ASSERT_TRUE(connect());
  answer("24", "$24|1|12|7#");
  EXPECT_TRUE(warden.GetCounters(coins, notes));
  EXPECT_EQ(coins, 12);
  EXPECT_EQ(notes, 7);
  EXPECT_EQ(peer.frames.back(), "24");

  answer("24", "$24|0|35|Tiempo agotado#");
  coins = notes = -1;
  EXPECT_FALSE(warden.GetCounters(coins, notes));
  EXPECT_EQ(warden.ErrorCode(), 35);
  EXPECT_EQ(warden.ErrorDescription(), "Tiempo agotado") << "the controller's own text";
  EXPECT_EQ(coins, -1) << "outputs are written only on success";

  answer("10", "$10|1#");
  EXPECT_TRUE(warden.Display("", "", false));
  EXPECT_EQ(peer.frames.back(), "10|||0");
  EXPECT_TRUE(warden.Display("$5 a pagar", "Señor", true));
  EXPECT_EQ(peer.frames.back(), "10|$5 a pagar|Señor|1");
  const auto sent = peer.frames.size();
  EXPECT_FALSE(warden.Display("a|b", ""));
  EXPECT_EQ(warden.ErrorCode(), 56);
  EXPECT_FALSE(warden.Display("", "a#b"));
  EXPECT_EQ(peer.frames.size(), sent) << "a reserved character never reaches the wire";
}

// On a started machine: before the start-up, a missed reply ends the link.
// Nothing else came on the link meanwhile, so the machine is asked for its
// state; it answers, and the link stays.
TEST_F(EngineTest, NoReplyTimesOutAndFreesTheSlot) {
  warden.setWaits({2000, 200});
  ASSERT_TRUE(connect());
  answer("39", "$39|1#");
  ASSERT_TRUE(warden.StartUp(0));
  peer.frames.clear();
  answer("40", "$40|1|1#");
  std::int32_t value = 0;
  EXPECT_FALSE(warden.GetBrokenCents(value));
  EXPECT_EQ(warden.ErrorCode(), 92);
  EXPECT_EQ(warden.ErrorDescription(), "Timeout esperando respuesta de Tillwarden (HLSV)");
  answer("16", "$16|1|5#");
  EXPECT_TRUE(warden.GetBrokenCents(value, true)) << "the slot is free again";
  EXPECT_EQ(value, 5);
  EXPECT_EQ(peer.frames, (std::vector<std::string>{"16|0", "40", "16|1"}));
}

TEST_F(EngineTest, PeerClosingDuringAWait) {
  ASSERT_TRUE(connect());
  peer.write("$106|2#");
  ASSERT_TRUE(pumpUntil([&] { return !events.empty() && events.back() == "StateChange(2,0)"; }));  // queued
  events.clear();
  peer.onFrame = [&](const std::string&) { peer.drop(); };
  QElapsedTimer clock;
  clock.start();
  std::int32_t coins = 0, notes = 0;
  EXPECT_FALSE(warden.GetCounters(coins, notes));
  EXPECT_LT(clock.elapsed(), 2000) << "the wait ends at its next check";
  EXPECT_EQ(warden.ErrorCode(), 92);
  EXPECT_EQ(events, (std::vector<std::string>{"StateChange(0,2)"}));
  EXPECT_EQ(warden.State(), 0);
}

// A handler that runs inside a wait may send a command of another code; one
// of the same code is refused and sends nothing.
TEST_F(EngineTest, CommandsFromAHandlerDuringAWait) {
  ASSERT_TRUE(connect());
  answer("16", "$16|1|250#");
  peer.onFrame = [&, previous = peer.onFrame](const std::string& body) {
    if (body == "24") return peer.write("$103|500|20#");
    previous(body);
  };
  bool nestedResult = false, sameCodeResult = true;
  std::int32_t nestedValue = 0, sameCodeError = 0;
  QObject::connect(&warden, &TWarden::MaxCoinsWarning, [&](const std::string&, const std::string&) {
    nestedResult = warden.GetBrokenCents(nestedValue);
    std::int32_t c = 0, n = 0;
    sameCodeResult = warden.GetCounters(c, n);
    sameCodeError = warden.ErrorCode();
    peer.write("$24|1|3|4#");
  });
  std::int32_t coins = 0, notes = 0;
  EXPECT_TRUE(warden.GetCounters(coins, notes));
  EXPECT_TRUE(nestedResult);
  EXPECT_EQ(nestedValue, 250);
  EXPECT_FALSE(sameCodeResult);
  EXPECT_EQ(sameCodeError, 2);
  EXPECT_EQ(coins, 3);
  EXPECT_EQ(peer.frames, (std::vector<std::string>{"24", "16|0"}));
}

TEST_F(EngineTest, QueuedEventsWaitForTheWaitToEndImmediateOnesDoNot) {
  ASSERT_TRUE(connect());
  peer.onFrame = [&](const std::string&) {
    peer.write("$107|100|500|3#");
    peer.write("$103|1,2|3,4#");
  };
  std::vector<std::string> seenBeforeReturn;
  QObject::connect(&warden, &TWarden::MaxCoinsWarning, [&](const std::string&, const std::string&) {
    pumpFor(120);  // even a handler that pumps raises no queued event inside the wait
    peer.write("$24|1|1|2#");
  });
  std::int32_t coins = 0, notes = 0;
  EXPECT_TRUE(warden.GetCounters(coins, notes));
  EXPECT_EQ(events, (std::vector<std::string>{"MaxCoinsWarning(1,2,3,4)"}));
  pumpUntil([&] { return events.size() == 2; }, 1000);
  EXPECT_EQ(events, (std::vector<std::string>{"MaxCoinsWarning(1,2,3,4)", "ValueIN(100,500,3)"}));
}

// Events and a reply in any order on the link: the client tells how many
// events it had read as it read the reply, not as the call returned, and
// with no reply all it read by the return. A command that a handler runs
// inside the wait is over before the call's own reply is read.
TEST_F(EngineTest, EventsReadBeforeAReplyAreToldApartFromThoseAfterIt) {
  const std::string in = "$107|100|1250|9#", end = "$100|0||100|1250|1|9#", reply = "$24|1|1|2#";
  const struct {
    const char* name;
    std::string answer;  // to the call's command, in one write
    std::string nested;  // to the command the max-coins question's handler sends
    std::uint64_t before, read;
  } rows[] = {
      {"two events before the reply, one after it", in + end + reply + in, "", 2, 3},
      {"the reply first", reply + in + end, "", 0, 2},
      {"a nested command's reply before the call's", "$103|1|2#" + in, "$16|1|5#" + end + reply + in, 2, 3},
      // Last: before the start-up, a missed reply ends the link.
      {"no reply", in + end, "", 2, 2},
  };
  warden.setWaits({2000, 2000});  // what ends the wait with no reply
  ASSERT_TRUE(connect());
  const auto warning =
      QObject::connect(&warden, &TWarden::MaxCoinsWarning, [&](const std::string&, const std::string&) {
        std::int32_t value = 0;
        EXPECT_TRUE(warden.GetBrokenCents(value));
      });
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    answer("24", row.answer);
    answer("16", row.nested);
    const std::uint64_t since = warden.eventsRead();
    std::int32_t coins = 0, notes = 0;
    warden.GetCounters(coins, notes);
    EXPECT_EQ(warden.eventsRead() - since, row.read);
    EXPECT_EQ(warden.eventsReadBeforeReply() - since, row.before);
    ASSERT_TRUE(pumpUntil([&] { return !warden.eventsQueued(); }));
  }
  QObject::disconnect(warning);
}

TEST_F(EngineTest, FramesSplitAndGlued) {
  ASSERT_TRUE(connect());
  peer.onFrame = [&](const std::string&) {
    peer.write("$24|1|");
    pumpFor(30);
    peer.write("12|7#$107|1|2|3#$10");
    pumpFor(30);
    peer.write("6|4#");
  };
  std::int32_t coins = 0, notes = 0;
  EXPECT_TRUE(warden.GetCounters(coins, notes));
  EXPECT_EQ(coins, 12);
  pumpUntil([&] { return warden.State() == 4; }, 1000);
  pumpUntil([&] { return events.size() == 2; }, 1000);
  EXPECT_EQ(events, (std::vector<std::string>{"ValueIN(1,2,3)", "StateChange(4,0)"}));
}

TEST_F(EngineTest, DecodingFailureDuringAWait) {
  warden.setWaits({2000, 300});
  ASSERT_TRUE(connect());
  answer("16", "$16|1|abc#");
  std::int32_t value = 9;
  EXPECT_FALSE(warden.GetBrokenCents(value));
  EXPECT_EQ(warden.ErrorCode(), 92);
  EXPECT_EQ(value, 9);
  EXPECT_EQ(events, (std::vector<std::string>{"Disabled(50,Campo 2 no válido[DLL]16|1|abc)"}));
}

// A success reply that is read only after the link was seen to close (here:
// behind an immediate event whose handler pumps messages) is no success: the
// command fails for the lost link, error 90, not with error 0.
TEST_F(EngineTest, SuccessReplyReadAfterTheLinkWasLost) {
  ASSERT_TRUE(connect());
  peer.onFrame = [&](const std::string&) {
    peer.write("$103|1|2#$24|1|1|2#");
    peer.drop();
  };
  QObject::connect(&warden, &TWarden::MaxCoinsWarning, [&](const std::string&, const std::string&) {
    pumpUntil([&] { return warden.State() == 0 && events.size() > 1; }, 1000);
  });
  std::int32_t coins = 0, notes = 0;
  EXPECT_FALSE(warden.GetCounters(coins, notes));
  EXPECT_EQ(warden.ErrorCode(), 90);
  EXPECT_EQ(coins, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"MaxCoinsWarning(1,2)", "StateChange(0,0)"}));
}
