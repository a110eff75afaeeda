/*
 * Pins the wire format down to single bytes, mostly through tables of inputs and expected results.
 * Writers are checked against literal frames and readers against literal input, so a mistake made
 * alike on both sides cannot cancel out. Some reader tests run sequences in which a call depends
 * on what earlier ones left in the buffer.
 */
#include <gtest/gtest.h>

#include "wire/Codes.h"
#include "wire/FieldValues.h"
#include "wire/FileTransfer.h"
#include "wire/FrameReader.h"
#include "wire/FrameWriter.h"
#include "wire/Handshake.h"

using namespace wire;

TEST(FrameWriter, WritesFramesAndRefusesReservedCharacters) {
  struct Case {
    int code;
    std::vector<std::string> fields;
    std::optional<std::string> bytes;
  };
  // The "ñ" literal is split after \xF1 because a hex escape takes in every hex digit that
  // follows, and "a" is one. "ñ" and "€" are single bytes in the frame, though longer in UTF-8.
  const Case cases[] = {
      {C_STARTCNT, {}, "$47#"},
      {C_DISPLAY, {"", "", flag(false)}, "$10|||0#"},
      {C_PAY, {number(1250), flag(true)}, "$29|1250|1#"},
      {C_FORCECOINLEVEL, {number(-50), number(3), flag(false)}, "$15|-50|3|0#"},
      {C_SETLOWLEVELNOTES, {"500,1000", "2,3"}, "$27|500,1000|2,3#"},
      {C_DISPLAY, {"$5 a pagar", "", "0"}, "$10|$5 a pagar||0#"},
      {C_DISPLAY,
       {"Peña 5€", "", "0"},
       std::string("$10|Pe\xF1"
                   "a 5\x80||0#")},
      {C_DISPLAY, {"a|b", "", "0"}, std::nullopt},
      {C_DISPLAY, {"", "a#b", "0"}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(encodeFrame(c.code, c.fields), c.bytes) << c.code;
}

TEST(FrameWriter, ReplyForms) {
  EXPECT_EQ(successReply(C_DISABLE), "$9|1#");
  EXPECT_EQ(successReply(C_GETCOUNTERS, {"12", "7"}), "$24|1|12|7#");
  EXPECT_EQ(failureReply(C_DISABLE, 5, "X"), "$9|0|5|X#");
  EXPECT_EQ(failureReply(C_DISABLE, 5, "X|Y"), std::nullopt);
}

TEST(FrameReader, TakesOneFrameFromWhatArrived) {
  struct Case {
    std::string received;
    TakenFrame::Kind kind;
    std::size_t consumed;
    std::string body;
  };
  // consumed counts received bytes, not those of the body: the last case takes 13 bytes and yields
  // 12, as "ó" grows to two in UTF-8 while "$" and "#" fall away.
  const Case cases[] = {
      {"$10|||0#", TakenFrame::Frame, 8, "10|||0"}, {"$5#", TakenFrame::Frame, 3, "5"},
      {"$9|1#$10|1#", TakenFrame::Frame, 5, "9|1"}, {"$9|1", TakenFrame::Incomplete, 0, ""},
      {"", TakenFrame::Incomplete, 0, ""},          {"xx#$9|1#", TakenFrame::Dropped, 3, ""},
      {"xx$9|1#", TakenFrame::Dropped, 7, ""},  // nothing is skipped before "$"
      {" $9|1#", TakenFrame::Dropped, 6, ""},       {"$#", TakenFrame::Dropped, 2, ""},
      {"#$9|1#", TakenFrame::Dropped, 1, ""},       {"$110|3|Caj\xF3n#", TakenFrame::Frame, 13, "110|3|Cajón"},
  };
  for (const auto& c : cases) {
    const auto taken = takeFrame(c.received);
    EXPECT_EQ(taken.kind, c.kind) << c.received;
    EXPECT_EQ(taken.consumed, c.consumed) << c.received;
    EXPECT_EQ(taken.body, c.body) << c.received;
  }
}

TEST(FrameReader, SplitKeepsEmptyFields) {
  EXPECT_EQ(splitBody("10|||0"), (std::vector<std::string>{"10", "", "", "0"}));
  EXPECT_EQ(splitBody("111"), (std::vector<std::string>{"111"}));
  // A bar at the end still opens a field, so the list has two entries.
  EXPECT_EQ(splitBody("9|"), (std::vector<std::string>{"9", ""}));
}

TEST(FrameReader, FramesSplitAcrossReadsAndGluedInOne) {
  FrameReader reader;
  reader.append("$9|");
  EXPECT_EQ(reader.next().kind, TakenFrame::Incomplete);
  // Finishes the first frame, brings a whole second one and starts a third, so two calls succeed
  // before the next Incomplete.
  reader.append("1#$106|3#$10");
  EXPECT_EQ(reader.next().body, "9|1");
  EXPECT_EQ(reader.next().body, "106|3");
  EXPECT_EQ(reader.next().kind, TakenFrame::Incomplete);
  EXPECT_EQ(reader.buffered(), "$10");
  // The dropped text costs one call of its own; the frame behind it is still read.
  reader.append("|1#garbage#$14|1#");
  EXPECT_EQ(reader.next().body, "10|1");
  EXPECT_EQ(reader.next().kind, TakenFrame::Dropped);
  EXPECT_EQ(reader.next().body, "14|1");
  EXPECT_TRUE(reader.buffered().empty());
}

TEST(FrameReader, BlockWaitsForAllItsBytes) {
  const std::string data(452, '\x23');  // "#" bytes in a block are data, not frame ends
  FrameReader reader;
  reader.append("z" + data.substr(0, 200));
  // 201 bytes have arrived of the 453 needed, marker included; the failed call must leave them all
  // in place.
  EXPECT_EQ(reader.takeBlock(452), std::nullopt);
  reader.append(data.substr(200) + "$80|5#");
  EXPECT_EQ(reader.takeBlock(452), data);
  EXPECT_EQ(reader.next().body, "80|5");

  // Five bytes are enough for a block of two, so only the missing marker can refuse it.
  reader.append("$9|1#");
  EXPECT_EQ(reader.takeBlock(2), std::nullopt) << "no marker, no block";
  EXPECT_EQ(reader.next().body, "9|1");
}

TEST(FileTransfer, BlocksOfA2500ByteFile) {
  std::string file(2500, '\0');
  // 251 does not divide 1024, so the blocks start with different bytes (0, 20 and 40) and a wrong
  // offset shows.
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = char(i % 251);
  struct Case {
    std::int64_t offset;
    std::optional<std::string> block;
  };
  const Case cases[] = {
      {0, "z" + file.substr(0, 1024)},
      {1024, "z" + file.substr(1024, 1024)},
      {2048, "z" + file.substr(2048, 452)},
      {2500, "z"},
      {-1, "z"},
      {-3000, "z"},
      {2501, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(fileBlock(file, c.offset), c.block) << c.offset;
  // The length is given because a plain literal would end at the zero byte.
  EXPECT_EQ(fileBlock(std::string(1, '\0'), 0), std::string("z\0", 2));
}

TEST(FieldValues, LenientNumbers) {
  // Blanks inside a number are passed over, so " 1 2" is 12, while the comma in "3,5" ends it at
  // 3.
  const std::pair<const char*, double> cases[] = {
      {"5", 5},     {"1", 1},       {"0", 0},     {"-3x", -3},   {"abc", 0}, {"", 0},
      {" 1 2", 12}, {"\t7\r\n", 7}, {"5.5", 5.5}, {"1e3", 1000}, {"3,5", 3}, {"-", 0},
  };
  for (const auto& [field, value] : cases) EXPECT_EQ(lenientNumber(field), value) << field;
}

TEST(FieldValues, StrictNumbers) {
  EXPECT_EQ(strictInt32("12"), 12);
  EXPECT_EQ(strictInt32(" -7 "), -7);
  EXPECT_EQ(strictInt32("2.5"), 2);
  EXPECT_EQ(strictInt32("3.5"), 4);
  EXPECT_EQ(strictInt32("-2147483648"), INT32_MIN);
  EXPECT_EQ(strictInt32("2147483648"), std::nullopt);
  EXPECT_EQ(strictInt32("abc"), std::nullopt);
  EXPECT_EQ(strictInt32("12abc"), std::nullopt);
  EXPECT_EQ(strictInt32(""), std::nullopt);
  // A blank between digits is refused here, though the lenient form joins them.
  EXPECT_EQ(strictInt32("1 2"), std::nullopt);
  EXPECT_EQ(strictInt16("32767"), 32767);
  EXPECT_EQ(strictInt16("32768"), std::nullopt);
  EXPECT_EQ(strictByte("255"), 255);
  EXPECT_EQ(strictByte("256"), std::nullopt);
  EXPECT_EQ(strictByte("-1"), std::nullopt);
  EXPECT_EQ(toByte(lenientNumber("1")), 1);
  EXPECT_EQ(toByte(lenientNumber("300")), std::nullopt);
  EXPECT_EQ(parseNumber("5.5"), 5.5);
  EXPECT_EQ(parseNumber("+4"), 4);
}

TEST(Handshake, ChallengeAnswerIsA32BitSum) {
  EXPECT_EQ(challengeAnswer(1000, 99999), 100999);
  EXPECT_EQ(challengeAnswer(-5000000, 9999999), 4999999);
  // Exactly the largest value still passes; the next case is one more and gives nothing.
  EXPECT_EQ(challengeAnswer(INT32_MAX - 99999, 99999), INT32_MAX);
  EXPECT_EQ(challengeAnswer(INT32_MAX - 99998, 99999), std::nullopt);
}
