#include <gtest/gtest.h>

#include "platform/codepage/Cp1252.h"

namespace cp = platform::cp1252;

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = cp::toUtf8(all);
  EXPECT_TRUE(cp::representable(utf8));
  EXPECT_EQ(cp::fromUtf8(utf8), all);
}

TEST(Cp1252, CharactersOfTheSystemsTexts) {
  struct Case {
    const char* utf8;
    std::string bytes;
  };
  const Case cases[] = {
      {"€", "\x80"},
      {"ñ", "\xF1"},
      {"Ñ", "\xD1"},
      {"ó", "\xF3"},
      {"º", "\xBA"},
      {"ª", "\xAA"},
      {"®", "\xAE"},
      {"‘’“”", "\x91\x92\x93\x94"},
      {"Œœ", "\x8C\x9C"},
      {"Ÿ", "\x9F"},
      {"\xC2\x81", "\x81"},  // undefined byte: its C1 control
      {"Año 2026: 1.234,56 €", "A\xF1o 2026: 1.234,56 \x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp::fromUtf8(c.utf8), c.bytes) << c.utf8;
    EXPECT_EQ(cp::toUtf8(c.bytes), c.utf8) << c.utf8;
  }
}

TEST(Cp1252, CharactersWithoutAByteBecomeTheReplacement) {
  struct Case {
    std::string utf8;
    std::string bytes;
  };
  const Case cases[] = {
      {"Ω", "?"},               // Greek: not in the code page
      {"a😀b", "a?b"},           // four-byte sequence: one character
      {"\xC2\x80", "?"},        // U+0080 is not the byte 0x80 (that is €)
      {"x\xFFy", "x?y"},        // bad lead byte
      {"\xC3", "?"},            // cut short
      {"\xC3(", "?("},          // bad continuation: the next byte stays
      {"\xC0\xAF", "??"},       // overlong form, one per byte
      {"\xED\xA0\x80", "???"},  // surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cp::fromUtf8(c.utf8), c.bytes) << c.utf8;
    EXPECT_FALSE(cp::representable(c.utf8)) << c.utf8;
  }
  EXPECT_EQ(cp::fromUtf8("Ω€", '_'), "_\x80");
}
