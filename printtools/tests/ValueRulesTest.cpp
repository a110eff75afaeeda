/*
 * Checks the rules that read values out of fixed-column lines and out of font lines. Each test
 * walks a table of input lines with their expected results, and prints the line when a check
 * fails, so a new case is one more row. Failing input is expected to return false and leave an
 * error number, which the rows state too.
 */
#include <gtest/gtest.h>

#include <optional>

#include "printtools/core/LineaFuente.h"
#include "printtools/core/ValueRules.h"

using namespace printtools;

namespace {

// Columns count from 1, so column 8 of "Copias.2" is the 2. A count past the end takes what is
// there, and a column past the end gives an empty field, which reads as 0.
TEST(ValueRules, FieldsAndLeadingNumbers) {
  struct Case {
    const char* line;
    size_t column, count;
    const char* field;
    int number;
  };
  const Case cases[] = {
      {"Copias.2", 8, 3, "2", 2},         {"Copias.   ", 8, 3, "   ", 0},  // blank: 0, which a tool takes as 1
      {"Copias.2.5", 8, 3, "2.5", 2},     {"Copias.3.5", 8, 3, "3.5", 4},  // halves to the even neighbour
      {"Copias.3x", 8, 3, "3x", 3},       {"Copias. -2", 8, 3, " -2", -2}, {"Copias.x3", 8, 3, "x3", 0},
      {"Copias.12345", 8, 3, "123", 123}, {"Copias", 8, 3, "", 0},         {"Copias.", 8, 3, "", 0},
      {"Port...LPT1", 8, 4, "LPT1", 0},
  };
  for (const auto& c : cases) {
    const std::string f = field(c.line, c.column, c.count);
    EXPECT_EQ(f, c.field) << c.line;
    EXPECT_EQ(saturatedWhole(leadingNumber(f)), c.number) << c.line;
  }
}

// "Retardo....." has 12 characters, so column 13 lies just past its end and the empty tail gives
// error 13; one dot fewer gives error 5. A number too large for an int gives error 6.
TEST(ValueRules, TailsAndWholeNumbers) {
  struct Case {
    const char* line;
    size_t column;
    std::optional<int> value;
    int error;
  };
  const Case cases[] = {
      {"Retardo.....250", 13, 250, 0}, {"Retardo..... 250 ", 13, 250, 0},
      {"Retardo.....2.5", 13, 2, 0},   {"Retardo.....", 13, {}, 13},
      {"Retardo....", 13, {}, 5},      {"Retardo.....25ms", 13, {}, 13},
      {"Retardo.....-", 13, {}, 13},   {"Retardo.....99999999999", 13, {}, 6},
  };
  for (const auto& c : cases) {
    // The value is compared only after a successful read, so the rows do not say what a failed one
    // leaves in it.
    int value = -1;
    RunTimeError error;
    const bool read = tail(c.line, c.column, value, error);
    EXPECT_EQ(read, c.value.has_value()) << c.line;
    if (c.value) {
      EXPECT_EQ(value, *c.value) << c.line;
    }
    EXPECT_EQ(error.number, c.error) << c.line;
  }
  EXPECT_EQ(last("Negrita S"), 'S');
  EXPECT_EQ(last(""), '\0');
}

// The size ends at the bar and the indent at the asterisk. Without an asterisk the text is the
// whole line, marks included.
TEST(LineaFuente, PartsAreFoundByTheirMarks) {
  struct Case {
    const char* line;
    const char* font;
    int size, indent;
    const char* text;
    int error;
  };
  const Case cases[] = {
      {"##Arial<14|03*TOTAL 12,50", "Arial", 14, 3, "TOTAL 12,50", 0},
      {"##Courier New<10|00*", "Courier New", 10, 0, "", 0},
      {"##Arial<8 x|2 y*z", "Arial", 8, 2, "z", 0},  // what lies between is not read
      {"##Arial<00|01 sin asterisco", "Arial", 0, 1, "##Arial<00|01 sin asterisco", 0},
      {"##Arial 14|03*x", "", 0, 0, "", 5},
      {"##Arial<1x|03*x", "", 0, 0, "", 13},
      {"##Arial<14*x", "", 0, 0, "", 13},
  };
  for (const auto& c : cases) {
    LineaFuente parsed;
    RunTimeError error;
    EXPECT_EQ(parseLineaFuente(c.line, parsed, error), c.error == 0) << c.line;
    EXPECT_EQ(error.number, c.error) << c.line;
    // The parts are not compared after an error, so the blanks and zeros in the failing rows
    // promise nothing.
    if (c.error) continue;
    EXPECT_EQ(parsed.fontName, c.font) << c.line;
    EXPECT_EQ(parsed.size, c.size) << c.line;
    EXPECT_EQ(parsed.indent, c.indent) << c.line;
    EXPECT_EQ(parsed.text, c.text) << c.line;
  }
}

}  // namespace
