/*
 * Checks how texts of fields split by bars become the payloads of order and table list frames, and
 * how a received payload becomes order text. The send tests let the library write into a
 * RingChannel, and lastFrame takes the bytes out and splits them into command, value and payload.
 * The receive tests need no channel: orderPayload lays out a payload by hand, and orderText passes
 * it on with a header that has just the terminal address filled in. Orders share one layout in
 * both directions: a head of 10 bytes, lines of 14 bytes, then note slots of 16, with numbers
 * stored low byte first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "handlink/core/OrderPayload.h"
#include "handlink/tests/RingChannel.h"

namespace handlink {
namespace {

using testing::RingChannel;

struct Sent {
  uint16_t command;
  uint32_t value;
  std::vector<uint8_t> payload;
};

// Taking the bytes empties the transmit ring, so this works once per send. The wire is one start
// byte, 41 header bytes and the payload; the second size check also fails when another frame
// follows the first.
Sent lastFrame(RingChannel& ring) {
  const std::vector<uint8_t> wire = ring.sent();
  EXPECT_GE(wire.size(), 42u);
  ApFrameHeader header;
  std::memcpy(header.bytes.data(), wire.data() + 1, 41);
  EXPECT_EQ(wire.size(), 42u + header.length());
  return {header.command(), header.value(), std::vector<uint8_t>(wire.begin() + 42, wire.end())};
}

uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is widened before its shift, because a byte promotes to int and 0x80 << 24 would
  // run into the sign bit.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(SendOrder, HeadLinesAndTotal) {
  RingChannel ring;
  ApSendOrder(kApTagDefault, "T|12|O|3|P|1|101|2|350|0|0|0|0|0|0|+|1|205|1|50|0|0|0|0|0|0|.|");
  const Sent sent = lastFrame(ring);
  EXPECT_EQ(sent.command, 2);
  EXPECT_EQ(sent.value, 'B');
  ASSERT_EQ(sent.payload.size(), 38u);
  EXPECT_EQ(sent.payload[0] | (sent.payload[1] << 8), 12);  // T
  EXPECT_EQ(sent.payload[2], 3);                            // O
  EXPECT_EQ(sent.payload[3], 2);                            // lines
  // The amounts are added as they stand, 350 + 50. The count of 2 does not multiply the first one,
  // which would give 750.
  EXPECT_EQ(get32(sent.payload, 4), 400u);                  // total
  EXPECT_EQ(sent.payload[8], 0);                            // M
  EXPECT_EQ(sent.payload[9], 0);                            // R
  EXPECT_EQ(sent.payload[10], 6);                           // P
  EXPECT_EQ(sent.payload[11] | (sent.payload[12] << 8), 101);
  EXPECT_EQ(sent.payload[13], 2);
  // A line keeps its first text field in its last byte: the first line starts at 10, so that byte
  // is 10 + 13 = 23, and the second line starts at 24.
  EXPECT_EQ(sent.payload[23], 1);  // field 1
  EXPECT_EQ(sent.payload[24], 9);  // +
}

TEST(SendOrder, LinesThatDoNotCount) {
  struct Case {
    const char* text;
    size_t lines;
    uint32_t total;
  };
  // In the last two cases the - line counts only while the P line is open: 100 - 20 = 80, but
  // after the G the total stays 100 and the - is missing from the line count.
  const std::vector<Case> cases = {
      // + before any P line is dropped.
      {"+|1|205|1|50|0|0|0|0|0|0|P|1|101|2|350|0|0|0|0|0|0|.|", 1, 350},
      // P with count byte 0 adds nothing and drops the following +.
      {"P|1|101|0|350|0|0|0|0|0|0|+|1|205|1|50|0|0|0|0|0|0|.|", 1, 0},
      // G with count byte 0 adds nothing; G closes the P line for a -.
      {"P|1|1|1|100|0|0|0|0|0|0|G|1|2|0|70|0|0|0|0|0|0|-|1|3|1|20|0|0|0|0|0|0|", 2, 100},
      {"P|1|1|1|100|0|0|0|0|0|0|-|1|3|1|20|0|0|0|0|0|0|.|", 2, 80},
  };
  for (const Case& c : cases) {
    RingChannel ring;
    ApSendOrder(kApTagDefault, c.text);
    const Sent sent = lastFrame(ring);
    EXPECT_EQ(sent.payload[3], c.lines) << c.text;
    EXPECT_EQ(get32(sent.payload, 4), c.total) << c.text;
  }
}

TEST(SendOrder, NotesAndLimits) {
  {
    RingChannel ring;
    // The result is the sum of the note's characters after padding to 15 with spaces: 576 for the
    // text plus 7 * 32 makes 800. The zero that ends the slot adds nothing.
    EXPECT_EQ(ApSendOrder(kApTagDefault, "M|1|$|NO ONION|.|"), 'N' + 'O' + ' ' + 'O' + 'N' + 'I' + 'O' + 'N' + 7 * ' ');
    const Sent sent = lastFrame(ring);
    ASSERT_EQ(sent.payload.size(), 10u + 16);
    EXPECT_EQ(std::string(sent.payload.begin() + 10, sent.payload.end()), std::string("NO ONION       \0", 16));
  }
  {
    RingChannel ring;
    // Without an M field no slot is reserved, so the note is dropped and the head stands alone.
    ApSendOrder(kApTagDefault, "$|NO ONION|.|");
    EXPECT_EQ(lastFrame(ring).payload.size(), 10u);
  }
  {
    // 120 lines and M of 30: the payload holds 100 lines and 10 notes, and
    // the lines left out add nothing to the total.
    std::string text = "M|30|";
    for (int i = 0; i < 120; ++i) text += "P|1|1|1|10|0|0|0|0|0|0|";
    RingChannel ring;
    ApSendOrder(kApTagDefault, text.c_str());
    const Sent sent = lastFrame(ring);
    // 10 + 100 * 14 + 10 * 16 = 1570 bytes. M alone decides the number of slots; they are there
    // although the text has no $ field.
    EXPECT_EQ(sent.payload.size(), kApOrderPayloadMax);
    EXPECT_EQ(sent.payload[3], 100);
    EXPECT_EQ(sent.payload[8], 10);
    EXPECT_EQ(get32(sent.payload, 4), 1000u);
  }
}

TEST(SendTableList, RecordsOfTwelveBytes) {
  RingChannel ring;
  EXPECT_EQ(ApSendTableList(kApTagDefault, "T|5|S|1|I|0|T|6|S|2|O|3|G|4|I|70000|.|"), 0);
  const Sent sent = lastFrame(ring);
  EXPECT_EQ(sent.command, 4);
  const std::vector<uint8_t> expected = {5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 6, 0, 3, 4, 2, 0, 0x70, 0x11, 0, 0, 0, 0};
  EXPECT_EQ(sent.payload, expected);
}

std::vector<uint8_t> orderPayload(const std::vector<std::vector<uint8_t>>& lines,
                                  const std::vector<std::string>& notes) {
  // The last head byte, 0xFA, is read back as R|2, so its upper bits must not reach the text.
  std::vector<uint8_t> payload = {12, 0, 3, static_cast<uint8_t>(lines.size()), 0,
                                  0,  0, 0, static_cast<uint8_t>(notes.size()), 0xFA};
  for (const auto& line : lines) payload.insert(payload.end(), line.begin(), line.end());
  for (const auto& note : notes) {
    std::vector<uint8_t> slot(16, 0);
    std::memcpy(slot.data(), note.data(), std::min<size_t>(16, note.size()));
    payload.insert(payload.end(), slot.begin(), slot.end());
  }
  return payload;
}

std::string orderText(uint32_t options, const std::vector<uint8_t>& payload) {
  ApFrameHeader header;
  const uint8_t terminal[] = {0x00, 0x1B, 0xC5, 0x80, 0x0A, 0xFF};
  std::memcpy(header.bytes.data() + 12, terminal, 6);
  char text[kApOrderTextMax];
  const uint16_t length = ApOrderText(options, header, payload.data(), payload.size(), text, sizeof text);
  return std::string(text, length);
}

TEST(OrderText, ReceivedOrder) {
  // type 22 (+) with the listing flag, type 7 (no letter) without it.
  const std::vector<uint8_t> plus = {0xE0 | 22, 0x39, 0x30, 0, 9, 5, 0x32, 0, 0, 0x44, 10, 3, 12, 13};
  const std::vector<uint8_t> bare = {7, 1, 0, 2, 0, 0, 5, 0, 0, 0, 0, 0, 0, 1};
  // The + line has type 22 here, while SendOrder sends a + as type 9. The second note fills its
  // slot completely and so has no ending zero.
  const std::vector<uint8_t> payload = orderPayload({plus, bare}, {"NO ONION", "0123456789ABCDEF"});
  EXPECT_EQ(orderText(0, payload),
            "A|001BC5800AFF|O|3|T|12|R|2|M|2|"
            "+|13|12345|0|50|1|12|5|1|1|10|"
            "|1|1|2|5|0|0|0|0|0|0|"
            "$NO ONION        |$0123456789ABCDEF|.|");
  EXPECT_EQ(orderText(1, payload),
            "A|001BC5800AFF|O|3|T|12|R|2|M|2|+|13|12345|0|50|1|12|5|1|1|10|"
            "$NO ONION        |$0123456789ABCDEF|.|");
}

TEST(OrderText, PayloadThatDoesNotHoldItsHead) {
  // These ten bytes hold the head and nothing else, while two lines would need 10 + 28 = 38. The
  // counts 101 and 11 are each one above the limits of 100 lines and 10 notes.
  std::vector<uint8_t> payload = orderPayload({}, {});
  payload[3] = 101;
  EXPECT_EQ(orderText(0, payload), "");
  payload[3] = 2;  // two lines announced, none there
  EXPECT_EQ(orderText(0, payload), "");
  payload[3] = 0;
  payload[8] = 11;
  EXPECT_EQ(orderText(0, payload), "");
  EXPECT_EQ(orderText(0, std::vector<uint8_t>(5, 0)), "");
}

}  // namespace
}  // namespace handlink
