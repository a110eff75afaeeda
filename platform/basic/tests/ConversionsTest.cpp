/*
 * Checks the numeric conversions and the trimming of platform/basic against tables of inputs and
 * expected results. Each test walks its table and names the input when a row fails. The two tests
 * that read numbers from text run every row through several syntaxes, so a row shows where these
 * part ways as well as what each gives.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/basic/Conversions.h"
#include "platform/basic/Trimmed.h"

namespace basic = platform::basic;

namespace {

// The readings the callers use: Basic's own Val, a protocol field's and a
// parameter file's plain decimals.
constexpr basic::NumberSyntax kBasicVal{" \t\n", true, "EeDd"};
// Unlike kBasicVal it skips a carriage return and takes no D exponent: "1\r2" reads as 12 instead
// of 1, and "2D3" stops at 2 instead of giving 2000.
constexpr basic::NumberSyntax kField{" \t\n\r", true, "Ee"};
// Takes no exponent, and a blank inside the number ends it: "1 2" gives 1, not 12, and "- 5" gives
// 0. Blanks in front are still skipped.
constexpr basic::NumberSyntax kPlain{" \t", false, ""};

// What 1e400 reads as where the exponent is taken, since it is beyond the largest double.
constexpr double kHuge = std::numeric_limits<double>::infinity();

}  // namespace

TEST(Rounding, HalvesGoToTheEvenNeighbourAndTheRangeHoldsItsEnds) {
  struct Case {
    double value;
    std::optional<int> byte;   // CByte
    std::optional<int> whole;  // CInt
  };
  const Case cases[] = {
      {2.5, 2, 2},
      {3.5, 4, 4},
      {-2.5, std::nullopt, -2},
      {-0.5, 0, 0},  // rounds into the range before it is checked
      {255.4, 255, 255},
      {255.5, std::nullopt, 256},
      {-32768.5, std::nullopt, -32768},
      {32767.5, std::nullopt, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt, std::nullopt},
      {kHuge, std::nullopt, std::nullopt},
      {-kHuge, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto byte = basic::rounded<std::uint8_t>(c.value);
    const auto whole = basic::rounded<std::int16_t>(c.value);
    // Widened to int so that one Case type holds the expectations for both target types.
    EXPECT_EQ(byte ? std::optional<int>(*byte) : std::nullopt, c.byte) << c.value;
    EXPECT_EQ(whole ? std::optional<int>(*whole) : std::nullopt, c.whole) << c.value;
  }
  EXPECT_EQ(basic::roundedWithin(60.5, 1, 60), 60);
  EXPECT_EQ(basic::roundedWithin(0.4, 1, 60), std::nullopt);
  // These limits together span more than 32 bits can hold; the value rounds down to exactly the
  // upper one, which counts as inside.
  EXPECT_EQ(basic::roundedWithin(4294967295.4, INT32_MIN, UINT32_MAX), 4294967295);
  // The sign needs its own check because -0.0 compares equal to 0.
  EXPECT_TRUE(std::signbit(basic::roundHalfEven(-0.5)));
}

// Text after the number is ignored, no number at all gives 0, and an exponent without digits is
// dropped, so "5E+" reads as 5.
TEST(Val, EachSyntaxReadsTheLeadingNumberItsWay) {
  struct Case {
    const char* text;
    double basicVal, field, plain;
  };
  const Case cases[] = {
      {"1500", 1500, 1500, 1500},
      {"  -12.25kg", -12.25, -12.25, -12.25},
      {"+7", 7, 7, 7},
      {"1 2", 12, 12, 1},
      {"- 5", -5, -5, 0},
      {"1\r2", 1, 12, 1},
      {"2D3", 2000, 2, 2},
      {"2e3", 2000, 2000, 2},
      {"2E-1", 0.2, 0.2, 2},
      {"5E", 5, 5, 5},
      {"5E+", 5, 5, 5},
      {"5.e2", 500, 500, 5},
      {".5", 0.5, 0.5, 0.5},
      {"-.", 0, 0, 0},
      {"x3", 0, 0, 0},
      {"", 0, 0, 0},
      {"1e400", kHuge, kHuge, 1},
      {"-1e400", -kHuge, -kHuge, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(basic::Val(c.text, kBasicVal), c.basicVal) << c.text;
    EXPECT_EQ(basic::Val(c.text, kField), c.field) << c.text;
    EXPECT_EQ(basic::Val(c.text, kPlain), c.plain) << c.text;
  }
}

// Here the same leftovers give nothing instead of a partial number. Overflow tells the two
// functions apart: "1e400" is infinity to strictVal with kField but no number to numericValue.
TEST(WholeText, AStrictValAndIsNumericTakeTheWholeTextOrNothing) {
  constexpr std::nullopt_t no = std::nullopt;
  struct Case {
    const char* text;
    std::optional<double> field, plain;                  // strictVal
    std::optional<double> numericSpaces, numericBlanks;  // numericValue with " " and " \t"
  };
  const Case cases[] = {
      {" +12.5 ", 12.5, 12.5, 12.5, 12.5},
      {" 12.5\r\n", 12.5, no, no, no},
      {"\t-3 ", -3, -3, no, -3},
      {"5.", 5, 5, 5, 5},
      {"5e3", 5000, no, 5000, 5000},
      {"1e400", kHuge, no, no, no},
      {"5e", no, no, no, no},
      {"1 2", no, no, no, no},
      {"- 5", no, no, no, no},
      {"++5", no, no, no, no},
      {"7F", no, no, no, no},
      {".", no, no, no, no},
      {"  ", no, no, no, no},
      {"", no, no, no, no},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(basic::strictVal(c.text, kField), c.field) << c.text;
    EXPECT_EQ(basic::strictVal(c.text, kPlain), c.plain) << c.text;
    EXPECT_EQ(basic::numericValue(c.text, " "), c.numericSpaces) << c.text;
    EXPECT_EQ(basic::numericValue(c.text, " \t"), c.numericBlanks) << c.text;
  }
}

// An empty set of blanks leaves the text as it is, and a text made up of blanks becomes empty.
TEST(Trimmed, OnlyTheCallersBlanksGoAndOnlyAtTheEnds) {
  struct Case {
    const char* text;
    const char* blanks;
    const char* trimmed;
  };
  const Case cases[] = {
      {" \tA b\t ", " ", "\tA b\t"},
      {" \tA b\t ", " \t", "A b"},
      {"OK\r", " \t", "OK\r"},
      {"OK\r", " \t\r", "OK"},
      {" \t ", " \t", ""},
      {"", " ", ""},
      {"x", "", "x"},
  };
  for (const auto& c : cases) EXPECT_EQ(basic::trimmed(c.text, c.blanks), c.trimmed) << c.text << "|" << c.blanks;
}
