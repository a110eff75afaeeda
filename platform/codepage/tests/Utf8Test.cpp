/*
 * Checks how codePoints splits a text. Malformed input gives a "?" per byte: the cut-short E2 82
 * gives two, because decode steps over one byte at a time.
 */
#include <gtest/gtest.h>

#include "platform/codepage/Utf8.h"

TEST(Utf8, CodePointsCountAMalformedByteAsOneCharacter) {
  struct Case {
    const char* text;
    std::u32string codePoints;
  };
  const Case cases[] = {
      {"", U""},
      {"Año €1", U"Año €1"},
      {"\xF0\x9D\x84\x9E", U"\U0001D11E"},  // beyond 16 bits: one character
      {"a\xFF"
       "b",
       U"a?b"},
      {"\xE2\x82", U"??"},  // cut short
      {"\xC0\xAF", U"??"},  // overlong
  };
  for (const auto& c : cases) EXPECT_EQ(platform::utf8::codePoints(c.text), c.codePoints) << c.text;
}
