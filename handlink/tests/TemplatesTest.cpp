/*
 * Checks the text helpers through tables of input and expected result: ApFormat, which fills
 * templates of bar codes from a list of arguments, ApAmountText, ApNextField, which cuts one field
 * off a text, and ApString. Most cases are edges: missing widths, values too long for their width,
 * negative amounts, and output or fields larger than the room. The tests share no state, so a new
 * case is just one more row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handlink/core/ApString.h"
#include "handlink/core/Templates.h"

namespace handlink {
namespace {

struct FormatCase {
  const char* tmpl;
  std::vector<ApArg> args;
  std::string expected;
};

std::string format(const char* tmpl, const std::vector<ApArg>& args, size_t capacity = 256) {
  // The filler is not zero, so a missing terminator shows. The text is built from the returned
  // length, because a template may write a zero byte in the middle.
  std::vector<char> out(capacity, '\x7F');
  const uint16_t length = ApFormat(out.data(), out.size(), tmpl, args.data(), args.size());
  EXPECT_EQ(out[length], '\0') << tmpl;
  return std::string(out.data(), length);
}

// A code is a bar, an optional width and a letter, and two bars write one: B|||i|| reads as B, ||,
// |i, || and gives B|3|. A ? takes the width from the arguments, so 4 and "xy" give two letters
// and two blanks.
TEST(ApFormat, Codes) {
  // The first byte is zero, so this array needs the width in |6H; without one, |H stops at a zero
  // byte, as the next array shows.
  const uint8_t bytes[] = {0x00, 0x1B, 0xC5, 0x80, 0x0A, 0xFF};
  const uint8_t zeroEnded[] = {0xAB, 0x01, 0x00, 0x77};
  const std::vector<FormatCase> cases = {
      {"", {}, ""},
      {"B|||i||", {3}, "B|3|"},
      {"|5i", {42}, "42   "},
      {"|5I", {42}, "   42"},
      {"|3I", {12345}, "123"},
      {"|I", {42}, ""},
      {"|i", {70000}, "4464"},  // 16 bits
      {"|l|L", {-5, 7}, "-5"},
      {"|4L", {-5}, "  -5"},
      {"|4#", {7}, "0007"},
      {"|2#", {123}, "23"},
      {"|#", {123}, ""},
      {"|8E", {123456}, " 1234,56"},
      {"|E", {5}, "0,05"},
      {"|E", {-5}, "-0,05"},
      {"|3E", {123456}, "1234,56"},  // never cut
      {"|e", {1200}, "12"},
      {"|e", {-100}, "-1"},
      {"|e", {-96}, "-0,96"},
      {"|F", {12345, 3}, "123,45"},
      {"|F", {45, 0}, "0,45"},
      {"|O", {930}, " 9:30"},
      {"|O", {1205}, "12:05"},
      {"|D", {311209}, "31-12-09"},
      {"|D", {10110}, "01-01-10"},
      {"|d", {31, 12, 9}, "31-12-09"},
      {"|h|h", {0x9A, 0x80}, "9A80"},
      {"|6H", {bytes}, "001BC5800AFF"},
      {"|H", {zeroEnded}, "AB01"},
      {"|10J", {"abc"}, "   abc    "},
      {"|5j", {-7}, " -7  "},
      {"|t", {"    "}, " "},
      {"|t", {"ab  "}, "ab"},
      {"|2s", {"abc"}, "ab"},
      {"|s", {"abc"}, "abc"},
      {"|5A", {"ab"}, "   ab"},
      {"|2A", {"abc"}, "ab"},
      {"|A", {"abc"}, ""},
      {"|5a|", {"ab", 0}, "ab   "},
      {"|a", {"abc"}, ""},
      {"|S", {"abc"}, "abc"},
      {"|5S", {"abc"}, "  abc"},
      {"|6T|", {"ab"}, "    ab"},
      {"|3C", {'*'}, "***"},
      {"|C", {'x'}, "x"},
      {"|3B.", {}, "   ."},
      {"|n", {}, "\r\n"},
      {"|2n", {}, "\r\n\r\n"},
      {"abcdef|3_X", {}, "abcX"},  // what follows overwrites; the text ends there
      {"ab|5_X", {}, "ab   X"},
      {"|?a|", {4, "xy"}, "xy  "},
      {"|QS|i", {"text", 7}, "7"},
      {"|Qi|i", {7}, "7"},
      {"a|.b", {}, std::string("a\0b", 3)},
      {"b|6H||a|t||r|2#.|2#||c|i||d|C||.||", {bytes, "KEVO  ", 5, 2, 0, 'K'}, "b001BC5800AFF|aKEVO|r05.02|c0|dK|.|"},
      {"|2#|2#|2#|2#|2#", {31, 12, 9, 23, 5}, "3112092305"},
      {"A|||t||O|||i||T|||l||.||", {"001BC5800AFF", 7, 12}, "A|001BC5800AFF|O|7|T|12|.|"},
      // Wrong kinds and missing arguments read as 0 or the empty text.
      {"|i|s|5a", {"text", 9}, "0     "},
      // A template that ends inside a code writes nothing for it.
      {"ab|12", {}, "ab"},
  };
  for (const FormatCase& c : cases) EXPECT_EQ(format(c.tmpl, c.args), c.expected) << "template " << c.tmpl;
}

TEST(ApFormat, NeverWritesPastTheRoom) {
  std::vector<char> out(8, '\x7F');
  // The upper eight bytes are a guard zone behind the room of 8 that ApFormat is told about. Seven
  // characters and the terminator fit, although each width asks for far more.
  out.resize(16, '\x55');
  const std::vector<ApArg> args = {"a long text that does not fit"};
  const uint16_t length = ApFormat(out.data(), 8, "|40a|60B|999999n|9999C", args.data(), args.size());
  EXPECT_EQ(length, 7);
  EXPECT_EQ(out[7], '\0');
  for (size_t i = 8; i < out.size(); ++i) EXPECT_EQ(out[i], '\x55');
}

TEST(ApAmountText, SignUnitsAndTwoDecimals) {
  EXPECT_EQ(ApAmountText(123456), "1234,56");
  EXPECT_EQ(ApAmountText(0), "0,00");
  // -5 / 100 is 0 and has no sign, so the minus must be written separately. The next value is the
  // one whose negation does not fit into 32 bits.
  EXPECT_EQ(ApAmountText(-5), "-0,05");
  EXPECT_EQ(ApAmountText(INT32_MIN), "-21474836,48");
}

TEST(ApNextField, TextValueAndConsumed) {
  struct Case {
    const char* text;
    std::string field;
    int32_t value;
    uint16_t consumed;
  };
  // The value treats each character as a digit by its distance from '0': "1a" gives 10 + 49 = 59,
  // and "Bar" gives 1800 + 490 + 66 = 2356. The consumed count tells an empty field, 1 for its
  // bar, from the end of the text, 0.
  const std::vector<Case> cases = {
      {"12|", "12", 12, 3}, {"-5|", "-5", -5, 3},         {"|", "", 0, 1},        {"", "", 0, 0}, {"1a|", "1a", 59, 3},
      {"7", "7", 7, 1},     {"Bar|Tea|", "Bar", 2356, 4}, {"1\n2|", "12", 12, 4},  // control characters are neither
                                                                                   // kept nor counted
  };
  for (const Case& c : cases) {
    char field[kApFieldSize];
    // Starts at a value no case expects, so a value that was not written shows.
    int32_t value = -1;
    EXPECT_EQ(ApNextField(field, sizeof field, &value, c.text), c.consumed) << c.text;
    EXPECT_EQ(std::string(field), c.field) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  // A field longer than the room is cut and still consumed whole.
  const std::string longField = std::string(150, 'x') + "|next";
  char field[kApFieldSize];
  int32_t value = 0;
  // All 150 characters and the bar are consumed, so the next call would start at "next" even
  // though the field was cut.
  EXPECT_EQ(ApNextField(field, sizeof field, &value, longField.c_str()), 151);
  EXPECT_EQ(std::string(field).size(), kApFieldSize - 1);
}

TEST(ApString, FindParseRemove) {
  ApString price;
  price.Assign("12,50");
  price.RemoveAll(",");
  uint8_t digits = 0;
  EXPECT_EQ(price.ParseDecimal(0, &digits), 1250u);
  EXPECT_EQ(digits, 4);
  ApString info;
  info.Assign("b001B|aKEVO|c3|d");
  // The match is the bar at 11, so the number after "|c" starts at 11 + 2 = 13, and parsing stops
  // at the following bar.
  EXPECT_EQ(info.Find("|c", 0), 11);
  EXPECT_EQ(info.ParseDecimal(13, nullptr), 3u);
  EXPECT_EQ(info.Find("|x", 0), ApString::kNotFound);
  EXPECT_EQ(info.Find("", 2), 2);
  // A start beyond the end gives 0 and leaves the digit count untouched, which the 9 makes
  // visible.
  digits = 9;
  EXPECT_EQ(info.ParseDecimal(200, &digits), 0u);
  EXPECT_EQ(digits, 9);
  ApString some;
  some.Assign("abcdef", 3);
  EXPECT_STREQ(some.c_str(), "abc");
  some.RemoveAll("");
  EXPECT_STREQ(some.c_str(), "abc");
}

}  // namespace
}  // namespace handlink
