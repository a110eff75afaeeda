/*
 * Checks the byte translation from both sides: the listed characters take their codes, and the
 * other bytes stay.
 */
#include <gtest/gtest.h>

#include "platform/codepage/Converdos.h"

using platform::codepage::Converdos;

TEST(Converdos, TheFourteenCharactersTakeTheirDosCodesAndNothingElseChanges) {
  struct Case {
    // Strings with a length, since one row holds a zero byte that would end a C string.
    std::string windows, dos;
  };
  const Case cases[] = {
      {"\xD1"
       "and\xFA",
       "\xA5"
       "and\xA3"},                     // Ñandú
      {"N\xBA 3\xAA", "N\xA7 3\xA6"},  // Nº 3ª
      {"\xF1\xE1\xE9\xED\xF3\xFA", "\xA4\xA0\x82\xA1\xA2\xA3"},
      {"\xE2\xEA\xEE\xF4\xFB", "\x83\x88\x8C\x93\x96"},
      {"\xC1\xC9\xFC\xBF\xA1", "\xC1\xC9\xFC\xBF\xA1"},  // Á É ü ¿ ¡ stay
      {std::string("a\0\r\n\x1b", 5), std::string("a\0\r\n\x1b", 5)},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Converdos(c.windows), c.dos) << c.windows;
}

TEST(Converdos, OnlyTheTableChangesAByte) {
  int changed = 0;
  for (int b = 0; b < 256; ++b) {
    const std::string in(1, char(b));
    if (Converdos(in) != in) ++changed;
  }
  // An extra byte changed, or a listed one left alone, would move this count.
  EXPECT_EQ(changed, 14);
}
