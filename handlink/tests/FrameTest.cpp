/*
 * Pins the frame format byte by byte: what ApSendFrame puts on the wire, and how ApRecvHeader and
 * ApRecvPayload take a frame apart again. A frame is 42 bytes followed by its payload, and one CRC
 * runs from byte 1 through the header and on into the payload. The payload call therefore comes
 * after the header call and is given the header that call filled. A test that sends or receives
 * first makes a RingChannel, which the frame functions use without being passed it: feed() queues
 * what will be read, sent() shows what went out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "handlink/core/Frame.h"
#include "handlink/tests/RingChannel.h"
#include "handlink/tests/SimAccessPoint.h"

namespace handlink {
namespace {

using testing::buildFrame;
using testing::RingChannel;
using testing::SimReply;

TEST(Crc16, CheckValueAndContinuation) {
  const char* check = "123456789";
  // With a start value of 0 the nine digits give 0x2189, the known check value of the Kermit
  // CRC-16.
  EXPECT_EQ(ApCrc16(9, 0, reinterpret_cast<const uint8_t*>(check)), 0x2189);
  // An empty part leaves the running value; a split run equals the whole.
  EXPECT_EQ(ApCrc16(0, 0x1234, nullptr), 0x1234);
  // The result of the first 4 bytes is the start value for the other 5. Frames depend on this,
  // because header and payload are summed in separate calls.
  const uint16_t first = ApCrc16(4, 0, reinterpret_cast<const uint8_t*>(check));
  EXPECT_EQ(ApCrc16(5, first, reinterpret_cast<const uint8_t*>(check + 4)), 0x2189);
}

TEST(SendFrame, AcknowledgementBytes) {
  RingChannel ring;
  EXPECT_EQ(ApSendFrame(kApTagDefault, 6, 0, nullptr, 0, nullptr, 0), 0);
  const std::vector<uint8_t> wire = ring.sent();
  ASSERT_EQ(wire.size(), 42u);
  // The default tag is the single character '5' (0x35) at byte 7, with the rest of its six bytes
  // zero.
  std::vector<uint8_t> expected = {0x7C, 0, 0, 0, 0, 0, 0, 0x35, 0, 0, 0, 0, 0};
  expected.insert(expected.end(), 13, 0);
  // These are bytes 26 to 39: the length at 30 stays 0, the command 6 stands at 34 and the value
  // fills the last four.
  for (uint8_t b : {1, 0, 0, 0, 0, 0, 0, 0, 6, 0, 0, 0, 0, 0}) expected.push_back(b);
  // The sum skips the start byte 0x7C and covers bytes 1 to 39. It then follows at 40 and 41, low
  // byte first.
  const uint16_t crc = ApCrc16(39, 0, expected.data() + 1);
  expected.push_back(static_cast<uint8_t>(crc));
  expected.push_back(static_cast<uint8_t>(crc >> 8));
  EXPECT_EQ(wire, expected);
}

TEST(SendFrame, TagsAndPartsAndCrcOverPayload) {
  RingChannel ring;
  ApSendFrame(kApTagErase, 133, 0x00020001, nullptr, 0, nullptr, 0);
  ApSendFrame(kApTagHost, 135, 0, nullptr, 0, nullptr, 0);
  const uint8_t part1[] = {1, 2, 3};
  const uint8_t part2[] = {200, 100};
  EXPECT_EQ(ApSendFrame(kApTagDump, 132, 7, part1, 3, part2, 2), 300);
  const std::vector<uint8_t> wire = ring.sent();
  // Three frames of 42 bytes plus 3 + 2 payload bytes make 131, so the frames start at 0, 42 and
  // 84.
  ASSERT_EQ(wire.size(), 42u * 3 + 5);
  const std::vector<uint8_t> fendrix = {'F', 'E', 'N', 'D', 'R', 'I'};
  EXPECT_EQ(std::vector<uint8_t>(wire.begin() + 7, wire.begin() + 13), fendrix);
  EXPECT_EQ(std::vector<uint8_t>(wire.begin() + 49, wire.begin() + 55), fendrix);
  const std::vector<uint8_t> third(wire.begin() + 84, wire.end());
  EXPECT_EQ(third[7], 'X');
  EXPECT_EQ(third[30], 5);  // length: both parts
  // The expected CRC is chained in wire order: 39 header bytes, then part1, then part2. Another
  // order would give a different sum.
  const uint16_t crc = ApCrc16(2, ApCrc16(3, ApCrc16(39, 0, third.data() + 1), part1), part2);
  EXPECT_EQ(third[40] | (third[41] << 8), crc);
}

// The start budget counts polls that find nothing, not bytes skipped. With a budget of 10, the 500
// stray bytes would otherwise use it up long before the frame.
TEST(RecvHeader, StrayBytesCostNoBudget) {
  RingChannel ring;
  ring.feed(std::vector<uint8_t>(500, 0x41));
  ring.feed(buildFrame(SimReply{6, 42, {}}));
  ApFrameHeader header;
  EXPECT_EQ(ApRecvHeader(&header, 10), kApRecvOk);
  EXPECT_EQ(header.command(), 6);
  EXPECT_EQ(header.value(), 42u);
  EXPECT_EQ(RingChannel::polls, 0u);
}

TEST(RecvHeader, BudgetsAndTimeouts) {
  RingChannel ring;
  ApFrameHeader header;
  // A start budget of 0 gives 1 at once, even with a frame waiting.
  ring.feed(buildFrame(SimReply{}));
  EXPECT_EQ(ApRecvHeader(&header, 0), kApRecvNoStart);
  // The refused call must not take the frame, since the next call is expected to read it.
  ASSERT_TRUE(ring.waiting());
  // Nothing on the line: the budget is spent poll by poll.
  EXPECT_EQ(ApRecvHeader(&header, 10), kApRecvOk);
  // The poll counter is static, so it is set to 0 before each count.
  RingChannel::polls = 0;
  EXPECT_EQ(ApRecvHeader(&header, 25), kApRecvNoStart);
  EXPECT_EQ(RingChannel::polls, 25u);
  // A header cut short times out after its own 2000 polls.
  const std::vector<uint8_t> frame = buildFrame(SimReply{});
  ring.feed(std::vector<uint8_t>(frame.begin(), frame.begin() + 20));
  RingChannel::polls = 0;
  EXPECT_EQ(ApRecvHeader(&header, 10), kApRecvTimeout);
  EXPECT_EQ(RingChannel::polls, 2000u);
  // A payload budget of 0 gives 2 at once.
  uint8_t room[8];
  EXPECT_EQ(ApRecvPayload(header, room, sizeof room, 0), kApRecvTimeout);
}

// With no payload the CRC is complete once the header is in, so ApRecvHeader can report it. With a
// payload the sum is still open at that point, so a good header result alone does not prove the
// header bytes right.
TEST(RecvHeader, WrongHeaderCrcWithAndWithoutPayload) {
  RingChannel ring;
  ApFrameHeader header;
  SimReply bad{6, 0, {}};
  bad.corruptHeader = true;
  ring.feed(buildFrame(bad));
  EXPECT_EQ(ApRecvHeader(&header, 10), kApRecvBadCrc);
  // With a payload the header passes and the payload check catches it.
  bad.payload = {1, 2, 3, 4, 5};
  ring.feed(buildFrame(bad));
  EXPECT_EQ(ApRecvHeader(&header, 10), kApRecvOk);
  uint8_t room[16];
  EXPECT_EQ(ApRecvPayload(header, room, sizeof room, 100), kApRecvBadCrc);
}

TEST(RecvPayload, CrcContinuesFromTheHeader) {
  RingChannel ring;
  ApFrameHeader header;
  uint8_t room[16] = {};
  ring.feed(buildFrame(SimReply{132, 5, {9, 8, 7}}));
  ASSERT_EQ(ApRecvHeader(&header, 10), kApRecvOk);
  EXPECT_EQ(ApRecvPayload(header, room, sizeof room, 100), kApRecvOk);
  EXPECT_EQ(room[2], 7);

  // The same frame whose CRC covers the payload alone is refused.
  std::vector<uint8_t> wire = buildFrame(SimReply{132, 5, {9, 8, 7}});
  const uint8_t payload[] = {9, 8, 7};
  const uint16_t alone = ApCrc16(3, 0, payload);
  // Only the two CRC bytes are replaced. The header call still succeeds because the payload length
  // is not 0, and the payload call finds the mismatch.
  wire[40] = static_cast<uint8_t>(alone);
  wire[41] = static_cast<uint8_t>(alone >> 8);
  ring.feed(wire);
  ASSERT_EQ(ApRecvHeader(&header, 10), kApRecvOk);
  EXPECT_EQ(ApRecvPayload(header, room, sizeof room, 100), kApRecvBadCrc);
}

TEST(RecvPayload, LongerThanTheRoomIsDroppedWhole) {
  RingChannel ring;
  ApFrameHeader header;
  ring.feed(buildFrame(SimReply{132, 0, std::vector<uint8_t>(40, 0xAA)}));
  ring.feed(buildFrame(SimReply{6, 1, {}}));
  ASSERT_EQ(ApRecvHeader(&header, 10), kApRecvOk);
  uint8_t room[24];
  // The buffer is 24 bytes but the call is told 16, so the last 8 keep 0x11 unless something
  // writes too far. The first 16 payload bytes are stored even though the result is
  // kApRecvTooLong, so the result, not the buffer, says whether the data counts.
  std::memset(room, 0x11, sizeof room);
  EXPECT_EQ(ApRecvPayload(header, room, 16, 100), kApRecvTooLong);
  EXPECT_EQ(room[15], 0xAA);
  EXPECT_EQ(room[16], 0x11);  // nothing past the room
  // The rest of the long payload is gone: the next frame reads cleanly.
  ASSERT_EQ(ApRecvHeader(&header, 10), kApRecvOk);
  EXPECT_EQ(header.value(), 1u);
}

TEST(LastTerminal, TwelveUppercaseDigits) {
  // The last terminal is state shared by the whole process, so it is cleared before the empty
  // value is checked: 12 digits and the terminator, all zero.
  ApForgetTerminal();
  EXPECT_EQ(std::memcmp(ApLastTerminal(), std::string(13, '\0').data(), 13), 0);
  ApFrameHeader header;
  const uint8_t address[] = {0x00, 0x1B, 0xC5, 0x80, 0x0A, 0xFF};
  // The six address bytes start at offset 12 of the header. Each gives two digits with a leading
  // zero kept, so 0x0A becomes "0A".
  std::memcpy(header.bytes.data() + 12, address, 6);
  ApRecordTerminal(header);
  EXPECT_STREQ(ApLastTerminal(), "001BC5800AFF");
}

}  // namespace
}  // namespace handlink
