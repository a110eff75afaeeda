/*
 * Runs the message layer against a simulated access point over a real serial device path, with
 * both directions going through the library's own port code. A test queues a terminal message with
 * arrive(), reads it as a letter plus a "|"-separated text, then looks at the frames the access
 * point received to see whether the library answered. Commands go the other way, with ap.answer()
 * choosing the reply. The channel, idle poll, last terminal and pending message are global to the
 * library, so the fixture sets or clears them around each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "handlink/core/Com.h"
#include "handlink/core/Frame.h"
#include "handlink/core/Messages.h"
#include "handlink/core/StdSerial.h"
#include "handlink/tests/SimAccessPoint.h"
#include "testsupport/Eventually.h"
#include "testsupport/TestEnvironment.h"

namespace handlink {
namespace {

using testing::SimAccessPoint;
using testing::SimFrame;
using testing::SimReply;
using testsupport::eventually;

const std::vector<uint8_t> kTerminal = {0x00, 0x1B, 0xC5, 0x80, 0x0A, 0xFF};

// An order of one P line (12345, amount 350) and one note.
std::vector<uint8_t> orderPayload() {
  // The payload starts with table 12, low byte first, and the 3 shown after O. The order text must
  // show these same numbers.
  std::vector<uint8_t> payload = {12, 0, 3, 1, 0, 0, 0, 0, 1, 2};
  // In the line, 39 30 is 12345 and 5E 01 00 00 is 350, both low byte first.
  const std::vector<uint8_t> line = {6, 0x39, 0x30, 2, 0, 0, 0x5E, 0x01, 0, 0, 0, 0, 0, 1};
  payload.insert(payload.end(), line.begin(), line.end());
  // The note always fills 16 bytes. Its 8 zero bytes come out as spaces in the text, which is why
  // kOrderText has 8 spaces after NO ONION.
  std::vector<uint8_t> note(16, 0);
  std::memcpy(note.data(), "NO ONION", 8);
  payload.insert(payload.end(), note.begin(), note.end());
  return payload;
}

const std::string kOrderText = "A|001BC5800AFF|O|3|T|12|R|2|M|1|P|1|12345|2|350|0|0|0|0|0|0|$NO ONION        |.|";

SimReply fromTerminal(uint16_t command, uint32_t value, std::vector<uint8_t> payload = {}) {
  SimReply reply{command, value, std::move(payload)};
  reply.terminal = kTerminal;
  reply.lead3 = 0xFD;  // B value 5
  return reply;
}

// Members are destroyed in reverse order: the channel goes before the access point it talks to,
// and busy outlives the access point's thread, which uses it.
class Messages : public ::testing::Test {
 protected:
  Messages() {
    // The mapping must be in place before OpenPort(1), which then opens the simulated device as
    // com1.
    env.mapDevice("com1", ap.devicePath());
    ApSetChannel(&channel);
    EXPECT_TRUE(channel.OpenPort(1));
    EXPECT_TRUE(Com_SetLine(38400, 0, 8, 1));
    // A terminal or a read-ahead message left by an earlier test would otherwise show up in this
    // one.
    ApForgetTerminal();
    ApForgetPending();
  }
  ~Messages() override {
    channel.ClosePort();
    // The library holds a plain pointer to this fixture's channel, so it is cleared before the
    // channel is destroyed.
    ApSetChannel(nullptr);
    ApSetIdlePoll(nullptr);
  }

  // Sends a terminal message and waits until all its bytes are in the ring.
  void arrive(const SimReply& message) {
    // The count is taken before sending, so bytes already waiting are not mistaken for this
    // message. The wait covers the 42 frame bytes plus the payload, so a read cannot meet half a
    // message. A failed ASSERT here leaves only this helper, and the test goes on.
    const size_t before = Com_RxCount();
    ap.send(message);
    ASSERT_TRUE(eventually([&] { return Com_RxCount() >= before + 42 + message.payload.size(); }));
  }

  struct Read {
    uint16_t letter;
    std::string text;
  };
  Read read(uint32_t options = 0) {
    std::vector<char> text(kApMessageTextSize, 0);
    // Stays 0 if the call writes no length, which makes the text empty.
    uint32_t length = 0;
    const uint16_t letter = ApReadMessage(kApTagDefault, options, text.data(), text.size(), &length);
    return {letter, std::string(text.data(), length)};
  }

  // The frames the access point got, after `count` arrived.
  std::vector<SimFrame> got(size_t count) {
    // Returns all frames so far, which may be more than count. Tests that care about extra answers
    // check the size as well.
    EXPECT_TRUE(ap.waitForFrames(count));
    return ap.frames();
  }

  testsupport::TestEnvironment env;
  // Atomic because the answer function changes it on the access point's thread.
  std::atomic<int> busy{0};
  SimAccessPoint ap;
  _CStdSerial channel;
};

TEST_F(Messages, OrdersArriveAsTheirLettersAndAreAcknowledged) {
  // The three commands carry the same payload and differ only in the letter they give.
  const std::vector<std::pair<uint16_t, char>> orders = {{0x802, 'T'}, {0x805, 'S'}, {0x809, 'C'}};
  for (const auto& [command, letter] : orders) {
    ap.clearFrames();
    arrive(fromTerminal(command, 0, orderPayload()));
    const Read message = read();
    EXPECT_EQ(message.letter, letter);
    EXPECT_EQ(message.text, "B|5|" + kOrderText);
    const std::vector<SimFrame> frames = got(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].command(), kApCmdAck);
    EXPECT_EQ(frames[0].tag(), "5");
    EXPECT_TRUE(frames[0].crcOk);
  }
  EXPECT_STREQ(ApLastTerminal(), "001BC5800AFF");
}

TEST_F(Messages, CorruptedOrderIsRefused) {
  SimReply order = fromTerminal(0x802, 0, orderPayload());
  order.corruptPayload = true;
  arrive(order);
  // A damaged order gives letter 0 and a refusal, so the caller sees nothing of it.
  EXPECT_EQ(read().letter, 0);
  const std::vector<SimFrame> frames = got(1);
  EXPECT_EQ(frames[0].command(), kApCmdNak);
}

TEST_F(Messages, TableRequestMoveAndStatusTexts) {
  struct Case {
    SimReply message;
    uint16_t letter;
    std::string text;
    int reply;  // command the library answers with, -1 none
  };
  // The value packs two numbers: the top byte goes to O and the low part to T, so 0x07000000 | 12
  // reads as O 7, T 12. For 0x883 the whole value is one signed number, so 0xFFFFFFFE is -2. The
  // move has its numbers in the payload instead, low byte first from byte 1: 34 12 is 0x1234, or
  // 4660.
  const std::vector<Case> cases = {
      {fromTerminal(0x803, 0x07000000 | 12), 'V', "B|5|A|001BC5800AFF|O|7|T|12|.|", -1},
      {fromTerminal(0x808, 0x02000000 | 40), 'R', "B|5|A|001BC5800AFF|O|2|T|40|.|", kApCmdAck},
      {fromTerminal(0x884, 0x01000000 | 9), 'U', "B|5|A|001BC5800AFF|O|1|T|9|.|", kApCmdAck},
      {fromTerminal(0x883, 0xFFFFFFFE), 'l', "B|5|A|001BC5800AFF|O|-2|.|", -1},
      {fromTerminal(0x885, 0, {0, 12, 0, 0x34, 0x12, 101, 0, 0}), 'N', "B|5|A|001BC5800AFF|O|12|T|4660|T|101|.|", -1},
  };
  for (const Case& c : cases) {
    ap.clearFrames();
    arrive(c.message);
    const Read message = read();
    EXPECT_EQ(message.letter, c.letter);
    EXPECT_EQ(message.text, c.text);
    if (c.reply >= 0) {
      const std::vector<SimFrame> frames = got(1);
      EXPECT_EQ(frames[0].command(), c.reply);
    }
  }
  // L with header byte 3 equal to 0.
  SimReply status = fromTerminal(0x883, 0);
  // This byte alone turns the letter from l to L, and the text then has no O field.
  status.lead3 = 0;
  arrive(status);
  const Read l = read();
  EXPECT_EQ(l.letter, 'L');
  EXPECT_EQ(l.text, "B|0|A|001BC5800AFF|.|");
  // Nothing of the V, l, L or N messages was answered.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(ap.frames().empty());
}

TEST_F(Messages, RAndUDoNotChangeTheLastTerminal) {
  arrive(fromTerminal(0x808, 0));
  EXPECT_EQ(read().letter, 'R');
  // The R text names the terminal, yet the last terminal stays empty; the V that follows does
  // record it.
  EXPECT_EQ(std::string(ApLastTerminal()), "");
  arrive(fromTerminal(0x803, 0));
  EXPECT_EQ(read().letter, 'V');
  EXPECT_STREQ(ApLastTerminal(), "001BC5800AFF");
}

// Unlike a damaged order, a damaged move is refused and still reported as N. Its text stops after
// "B|5|", so a caller must check that the fields are there before using them.
TEST_F(Messages, BadMoveIsRefusedAndStillHandedOver) {
  SimReply move = fromTerminal(0x885, 0, {0, 1, 0, 2, 0, 3, 0, 0});
  move.corruptPayload = true;
  arrive(move);
  const Read message = read();
  EXPECT_EQ(message.letter, 'N');
  EXPECT_EQ(message.text, "B|5|");
  EXPECT_EQ(got(1)[0].command(), kApCmdNak);
}

TEST_F(Messages, UnknownCommandIsLeftAlone) {
  arrive(fromTerminal(0x804, 0, {1, 2, 3}));
  EXPECT_EQ(read().letter, 0);
  // That no answer comes can only be checked by allowing time for one; 30 ms is that allowance.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(ap.frames().empty());
}

TEST_F(Messages, NothingOnTheLine) {
  ApSetIdlePoll([] {});
  EXPECT_EQ(read().letter, 0);
  // An empty line is reported by a constant of its own, so callers compare with kApNothingPending
  // before using the result as a length.
  EXPECT_EQ(ApSizeOfRxData(0), kApNothingPending);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_TRUE(ap.frames().empty());
}

// ApSizeOfRxData reads a message and keeps it until ApRxManager hands it over. While one is kept,
// another size call returns the same length, here 30, and leaves the line alone, so the R message
// stays queued behind the V.
TEST_F(Messages, ReadAheadIsHandedOverOnceAndNeverLost) {
  arrive(fromTerminal(0x803, 0x07000000 | 12));
  const uint16_t length = ApSizeOfRxData(0);
  EXPECT_EQ(length, std::string("B|5|A|001BC5800AFF|O|7|T|12|.|").size());
  // Another message waits; a second read-ahead keeps the first.
  arrive(fromTerminal(0x808, 0));
  EXPECT_EQ(ApSizeOfRxData(0), length);
  // ApRxManager is not told the buffer's size, so the buffer must have the full
  // kApMessageTextSize.
  std::vector<char> text(kApMessageTextSize, 0);
  uint32_t handed = 0;
  EXPECT_EQ(ApRxManager(0, text.data(), &handed), 'V');
  EXPECT_EQ(handed, length);
  EXPECT_EQ(std::string(text.data(), handed), "B|5|A|001BC5800AFF|O|7|T|12|.|");
  // The next manager call reads the line again.
  EXPECT_EQ(ApRxManager(0, text.data(), &handed), 'R');
  EXPECT_EQ(got(1).size(), 1u);  // the R was acknowledged once
}

TEST_F(Messages, OrderReadAheadIsAcknowledgedOnce) {
  arrive(fromTerminal(0x802, 0, orderPayload()));
  const uint16_t length = ApSizeOfRxData(0);
  // The 4 is the length of the "B|5|" prefix.
  EXPECT_EQ(length, 4 + kOrderText.size());
  // The acknowledgement goes out with the read-ahead, before the caller has the text. Handing the
  // order over later must not send a second one.
  EXPECT_EQ(got(1).size(), 1u);
  std::vector<char> text(kApMessageTextSize, 0);
  uint32_t handed = 0;
  EXPECT_EQ(ApRxManager(1, text.data(), &handed), 'T');
  EXPECT_EQ(std::string(text.data(), handed), "B|5|" + kOrderText);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(ap.frames().size(), 1u);
}

TEST_F(Messages, TerminalMessageDuringACommandWaitIsKept) {
  ap.answer(kApCmdVisibleOn, [](const SimFrame&) {
    // The order comes ahead of the acknowledgement the command waits for, so the wait has to set
    // it aside and go on.
    return std::vector<SimReply>{fromTerminal(0x802, 0, orderPayload()), SimReply{kApCmdAck, 0, {}}};
  });
  EXPECT_TRUE(ApCommandReplied(kApCmdVisibleOn, 0, 1000));
  const Read message = read();
  EXPECT_EQ(message.letter, 'T');
  EXPECT_EQ(message.text, "B|5|" + kOrderText);
  const std::vector<SimFrame> frames = got(2);
  EXPECT_EQ(frames[1].command(), kApCmdAck);  // the order is acknowledged when read
}

TEST_F(Messages, SystemInformation) {
  char text[kApSysInfoTextSize];
  const uint16_t length = ApRequestSysInfo(kApTagDefault, text, sizeof text);
  EXPECT_EQ(std::string(text, length), "b001BC5800AFF|aKEVOAP|r05.02|c0|dK|.|");
  // The spaces at the end of the name are dropped, and 12 and 3 become "12.03" with the second
  // number padded to two digits.
  ap.setSysInfo("AP 1  ", {1, 2, 3, 4, 5, 6}, 12, 3, 'Z', 3);
  // The request fills text while the arguments are evaluated, before the string is built from it.
  EXPECT_EQ(std::string(text, ApRequestSysInfo(kApTagDefault, text, sizeof text)),
            "b010203040506|aAP 1|r12.03|c3|dZ|.|");
  ap.setSilent(true);
  ApSetIdlePoll([] {});
  EXPECT_EQ(ApRequestSysInfo(kApTagDefault, text, sizeof text), 0);
}

TEST_F(Messages, EraseWaitsThroughBusy) {
  // The count lives in the fixture, beyond the access point's thread.
  busy = 2;
  ap.answer(kApCmdErase, [this](const SimFrame& frame) {
    EXPECT_EQ(frame.tag(), "FENDRI");
    // The first argument goes in the low 16 bits and the second in the high 16: 1 and 2 give
    // 0x00020001.
    EXPECT_EQ(frame.value(), 0x00020001u);
    std::vector<SimReply> replies;
    // Sends two busy replies ahead of the acknowledgement in one go. The erase must read past both
    // and not take a busy reply for its result.
    for (; busy > 0; --busy) replies.push_back(SimReply{kApCmdBusy, 0, {}});
    replies.push_back(SimReply{kApCmdAck, 0, {}});
    return replies;
  });
  EXPECT_TRUE(ApEraseDatabase(1, 2));
  ap.answer(kApCmdErase, [](const SimFrame&) { return std::vector<SimReply>{SimReply{kApCmdNak, 0, {}}}; });
  EXPECT_FALSE(ApEraseDatabase(1, 2));
}

TEST_F(Messages, DateAndClockDigits) {
  EXPECT_TRUE(ApSetDateClock(31, 12, 9, 23, 5));
  const SimFrame frame = got(1)[0];
  EXPECT_EQ(frame.command(), kApCmdDateClock);
  EXPECT_EQ(frame.tag(), "FENDRI");
  // Each of the five numbers takes two digits with a leading zero, so 9 becomes "09" and 5 becomes
  // "05".
  EXPECT_EQ(std::string(frame.payload.begin(), frame.payload.end()), "3112092305");
  ap.answer(kApCmdDateClock, [](const SimFrame&) { return std::vector<SimReply>{SimReply{kApCmdNak, 0, {}}}; });
  EXPECT_FALSE(ApSetDateClock(1, 1, 1, 1, 1));
}

TEST_F(Messages, SilentAccessPointFailsTheWaits) {
  ap.setSilent(true);
  ApSetIdlePoll([] {});
  // Silence gives the same false as a refusal, so callers cannot tell the two apart from the
  // result.
  EXPECT_FALSE(ApCommandReplied(kApCmdRadio, 1, 1000));
  EXPECT_FALSE(ApEraseDatabase(0, 0));
  EXPECT_FALSE(ApSetDateClock(1, 2, 3, 4, 5));
}

TEST_F(Messages, MoveFeedbackAndTableReplies) {
  // 104 and 99 come straight back and send nothing. 101 and 0 return 0 and send an acknowledgement
  // carrying the number.
  EXPECT_EQ(ApMoveFeedback(104), 104);
  EXPECT_EQ(ApMoveFeedback(99), 99);
  EXPECT_EQ(ApMoveFeedback(101), 0);
  EXPECT_EQ(ApMoveFeedback(0), 0);
  // Sent last as a marker: frames arrive in order, so exactly two before it proves that 104 and 99
  // sent none.
  ApSendCommand(kApTagDefault, kApCmdOrder, 'L');
  const std::vector<SimFrame> frames = got(3);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].command(), kApCmdAck);
  EXPECT_EQ(frames[0].value(), 101u);
  EXPECT_EQ(frames[1].value(), 0u);
  EXPECT_EQ(frames[2].command(), kApCmdOrder);
  EXPECT_EQ(frames[2].value(), static_cast<uint32_t>('L'));
}

}  // namespace
}  // namespace handlink
