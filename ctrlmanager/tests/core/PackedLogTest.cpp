// The split of packed logs: each case builds a small packed log from tagged
// payloads and states the outputs it must give, with and without "LowLevel
// files".
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ctrlmanager/core/PackedLog.h"

using namespace ctrlmanager;

namespace {

// Builds packed logs in memory and checks how they are split into named outputs. A test lists
// tagged payloads as Rec values, packed() turns them into bytes through record(), and the
// splitter's answer is compared as a map from output name to bytes. The table covers both schemes
// with and without the device outputs; the single tests after it cover early stops, the names to
// be replaced, payload bytes and the output ending.
struct Rec {
  int tag;  // -1: an empty record
  std::string payload;
};

// The length is stored low byte first and counts the tag as well as the payload, but not its own
// two bytes. So tag 99 with "s1" gives 03 00 63 73 31. A negative tag gives two zero bytes: a
// length of 0 with neither tag nor payload behind it.
std::string record(int tag, const std::string& payload) {
  if (tag < 0) return std::string(2, '\0');
  const std::size_t length = payload.size() + 1;
  std::string bytes;
  bytes += static_cast<char>(length & 0xFF);
  bytes += static_cast<char>(length >> 8);
  bytes += static_cast<char>(tag);
  return bytes + payload;
}

std::string packed(const std::vector<Rec>& records) {
  std::string bytes;
  for (const auto& r : records) bytes += record(r.tag, r.payload);
  return bytes;
}

using Outputs = std::map<std::string, std::string>;

// The map drops the order of the outputs, so these comparisons don't depend on it. Two outputs of
// one name would show up as the later one alone.
Outputs outputsOf(const SplitResult& result) {
  Outputs outputs;
  for (const auto& o : result.outputs) outputs[o.name] = o.bytes;
  return outputs;
}

struct SplitCase {
  const char* what;
  std::vector<Rec> records;
  LogScheme scheme;
  Outputs withLowLevel;
  Outputs withoutLowLevel;
};

class SplitTable : public ::testing::TestWithParam<SplitCase> {};

// detectScheme is asked on its own and again through splitPackedLog, so the two must agree. The
// ending "2.log" is what follows the device word in the expected names: NF1 gives "NF12.log".
TEST_P(SplitTable, GivesTheOutputsOfItsScheme) {
  const auto& c = GetParam();
  const std::string bytes = packed(c.records);
  EXPECT_EQ(detectScheme(bytes), c.scheme);
  const auto low = splitPackedLog(bytes, "2.log", true);
  EXPECT_EQ(low.scheme, c.scheme);
  EXPECT_EQ(outputsOf(low), c.withLowLevel);
  // stoppedAt is an optional offset, so this requires that no offset is set; a stop at offset 0
  // would fail here too.
  EXPECT_FALSE(low.stoppedAt);
  EXPECT_EQ(outputsOf(splitPackedLog(bytes, "2.log", false)), c.withoutLowLevel);
}

// In the family scheme the tag's high four bits choose the word and the low four the instance: 140
// is 0x8C, so family 8, instance 12, and "ICS122.log" with the ending. Tag 99 is 0x63 there and
// lands in "CLS32.log", while in the flat scheme it is the service log. Flat tags without a word,
// such as 2 and 200, join the service log with LowLevel files and are left out without them.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTable,
    ::testing::Values(
        SplitCase{"flat: 99 first, the payout unit becomes NF1 beside NF2",
                  {{99, "s1"}, {0, "h"}, {3, "p"}, {4, "n2"}, {99, "s2"}},
                  LogScheme::Flat,
                  {{"hlsv2.log", "s1s2"}, {"Hopper2.log", "h"}, {"NF12.log", "p"}, {"NF22.log", "n2"}},
                  {{"hlsv2.log", "s1s2"}}},
        SplitCase{
            "flat: every word of the table",
            {{99, "s"}, {1, "b"}, {3, "p"}, {97, "c"}, {98, "r"}, {2, "x"}, {200, "y"}},
            LogScheme::Flat,
            {{"hlsv2.log", "sxy"}, {"Bulk2.log", "b"}, {"Payout2.log", "p"}, {"CLS2.log", "c"}, {"SCR2.log", "r"}},
            {{"hlsv2.log", "s"}}},
        SplitCase{"flat: NF3 and NF4 also rename the payout unit",
                  {{99, "s"}, {3, "p"}, {6, "n3"}, {5, "n4"}},
                  LogScheme::Flat,
                  {{"hlsv2.log", "s"}, {"NF12.log", "p"}, {"NF32.log", "n3"}, {"NF42.log", "n4"}},
                  {{"hlsv2.log", "s"}}},
        SplitCase{
            "family: instances in the names, one service log for tags 0 to 15",
            {{0, "a"}, {65, "n1"}, {66, "n2"}, {32, "h0"}, {15, "b"}, {140, "i"}},
            LogScheme::Family,
            {{"hlsv2.log", "ab"}, {"NF12.log", "n1"}, {"NF22.log", "n2"}, {"Hopper02.log", "h0"}, {"ICS122.log", "i"}},
            {{"hlsv2.log", "ab"}}},
        SplitCase{
            "family: every word",
            {{0, "s"}, {48, "p"}, {80, "b"}, {96, "c"}, {127, "r"}},
            LogScheme::Family,
            {{"hlsv2.log", "s"}, {"Payout02.log", "p"}, {"Bulk02.log", "b"}, {"CLS02.log", "c"}, {"SCR152.log", "r"}},
            {{"hlsv2.log", "s"}}},
        SplitCase{"empty records between others change nothing",
                  {{-1, ""}, {99, "s"}, {-1, ""}, {-1, ""}, {0, "h"}, {-1, ""}},
                  LogScheme::Flat,
                  {{"hlsv2.log", "s"}, {"Hopper2.log", "h"}},
                  {{"hlsv2.log", "s"}}},
        SplitCase{"neither 99 nor 0 is family; without LowLevel files devices are skipped",
                  {{33, "h1"}, {66, "n"}},
                  LogScheme::Family,
                  {{"Hopper12.log", "h1"}, {"NF22.log", "n"}},
                  {}},
        SplitCase{"the scheme is decided by the first of 0 and 99 after other tags",
                  {{3, "p"}, {0, "h"}, {99, "s"}},
                  LogScheme::Family,
                  {{"hlsv2.log", "ph"}, {"CLS32.log", "s"}},
                  {{"hlsv2.log", "ph"}}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Tag 17 is 0x11, family 1, which has no word. With LowLevel files an output name is needed, so
// the split stops at the first record; without them the record is passed over and the service
// payload behind it is still taken.
TEST(Split, AFamilyWithoutWordEndsTheSplitWithLowLevelFilesOnly) {
  const std::string bytes = packed({{17, "x"}, {0, "s"}});
  const auto low = SplitByDeviceFamily(bytes, "2.log", true);
  EXPECT_TRUE(low.outputs.empty());
  // Offset 0 is a real stop at the first record, not the same as an unset stoppedAt.
  EXPECT_EQ(low.stoppedAt, 0u);
  EXPECT_EQ(outputsOf(SplitByDeviceFamily(bytes, "2.log", false)), (Outputs{{"hlsv2.log", "s"}}));
  // A family past 8 ends it too, keeping what came before.
  const auto late = SplitByDeviceFamily(packed({{0, "s"}, {150, "x"}, {0, "t"}}), "2.log", true);
  // Tag 150 is 0x96, so family 9. The record before it takes 2 + 1 + 1 = 4 bytes, which is the
  // offset expected next; the "t" behind the stop must not appear.
  EXPECT_EQ(outputsOf(late), (Outputs{{"hlsv2.log", "s"}}));
  EXPECT_EQ(late.stoppedAt, 4u);
}

// A damaged record ends the split there, in both schemes; what came before
// stays, and the flat scheme still renames its payout unit.
TEST(Split, ADamagedRecordEndsTheSplitAtItsOffset) {
  struct Case {
    const char* what;
    std::string tail;
  };
  // The explicit sizes keep the zero bytes, at which a plain literal would end. A valid record
  // follows each tail, so the lone byte 05 pairs with that record's first byte 05 into a length of
  // 0x0505 = 1285, far past the end.
  const Case cases[] = {
      {"runs past the end", std::string("\x00\x7f\x04", 3) + "abc"},
      {"length high byte 128", std::string("\x05\x80\x04", 3) + "abcd"},
      {"length 1: a tag and no payload", std::string("\x01\x00\x04", 3)},
      {"a lone length byte", std::string("\x05", 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string head = packed({{99, "s"}, {3, "p"}, {4, "n"}});
    // The "late" record is well formed, so its absence shows that the split doesn't search for a
    // new start after damage.
    const auto flat = splitPackedLog(head + c.tail + record(99, "late"), "2.log", true);
    EXPECT_EQ(flat.stoppedAt, head.size());
    EXPECT_EQ(outputsOf(flat), (Outputs{{"hlsv2.log", "s"}, {"NF12.log", "p"}, {"NF22.log", "n"}}));

    const std::string familyHead = packed({{0, "s"}});
    const auto family = splitPackedLog(familyHead + c.tail + record(0, "late"), "2.log", true);
    EXPECT_EQ(family.stoppedAt, familyHead.size());
    EXPECT_EQ(outputsOf(family), (Outputs{{"hlsv2.log", "s"}}));
  }
}

// The log holds a service record alone and LowLevel files are off, yet the ten names are listed:
// the list depends on the scheme and the ending, not on what was found. UnpackJob's tests show old
// files of these names being cleared.
TEST(Split, FlatSchemeReplacesAllTenNames) {
  const auto result = SplitByDeviceTag(packed({{99, "s"}}), "7.log", false);
  EXPECT_EQ(result.replaced,
            (std::vector<std::string>{"hlsv7.log", "NF17.log", "NF27.log", "NF37.log", "NF47.log", "Hopper7.log",
                                      "Bulk7.log", "Payout7.log", "SCR7.log", "CLS7.log"}));
  EXPECT_TRUE(SplitByDeviceFamily(packed({{0, "s"}}), "7.log", true).replaced.empty());
}

// Stepping by 7, which is odd, runs through all 256 byte values. The length is 20001, or 0x4E21,
// so both length bytes matter. The second payload holds a zero and the frame characters, and both
// records must join in one output.
TEST(Split, PayloadsKeepEveryByte) {
  std::string payload(40000 / 2, '\0');
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
  const auto result = splitPackedLog(packed({{99, payload}, {99, std::string("\0#$|z", 5)}}), "2.log", false);
  ASSERT_EQ(result.outputs.size(), 1u);
  EXPECT_EQ(result.outputs[0].bytes, payload + std::string("\0#$|z", 5));
}

// The ending is the last five characters, or the whole name when it is shorter. "LOG2.log" and
// "LOG12.log" therefore share "2.log".
TEST(Split, OutputEndingComesFromTheFileNameOnly) {
  EXPECT_EQ(outputEnding("LOG12.log"), "2.log");
  EXPECT_EQ(outputEnding("LOG7.log"), "7.log");
  EXPECT_EQ(outputEnding("a.lg"), "a.lg");
  EXPECT_EQ(outputEnding(""), "");
}

}  // namespace
