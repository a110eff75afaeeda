/*
 * Checks the text tables through the public interface of MultiIdioma: sample texts, the exact set
 * of codes that have one, lookups outside the tables, and replaced display texts across reloads.
 * Objects with a language come fresh from loaded, so changes made in one test don't reach another.
 * Expected code sets are put together from range and the set operator+, and line widths are
 * compared in characters, not bytes.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "cashclient/core/texts/MultiIdioma.h"

using tw::MultiIdioma;

namespace {

constexpr int kSpanish = 1;
constexpr int kEnglish = 2;

MultiIdioma loaded(int language) {
  MultiIdioma texts;
  texts.CarregarIdioma(language);
  return texts;
}

// Both ends are included: range(1, 3) is {1, 2, 3}. When from is above to, the set is empty.
std::set<int> range(int from, int to) {
  std::set<int> codes;
  for (int c = from; c <= to; ++c) codes.insert(c);
  return codes;
}

// The union of both sets. The left one is taken by value, so the operands stay as they were and
// calls can be chained.
std::set<int> operator+(std::set<int> a, const std::set<int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

std::size_t characters(const std::string& utf8) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so "ó" adds 1 although it
  // takes two bytes.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

TEST(MultiIdioma, TextsOfBothLanguages) {
  enum Table { Error, Warning, Display };
  struct Case {
    int language;
    Table table;
    int code;
    const char* text;
  };
  // Languages 0 and 3 are there to show that values other than 2 fall back to Spanish.
  const Case cases[] = {
      {kSpanish, Error, 1, "Comunicación no iniciada"},
      {kEnglish, Error, 1, "Communication not initiated"},
      {0, Error, 1, "Comunicación no iniciada"},
      {3, Error, 1, "Comunicación no iniciada"},
      {kSpanish, Error, 56, "Uso de caracteres reservados (# | $) en envío de datos a DISPLAY"},
      {kEnglish, Error, 56, "Reserved characters on DISPLAY"},
      {kSpanish, Error, 59,
       "Reciclador de monedas por encima de su capacidad, realice pagos o bien vacíe parcial o totalmente."},
      {kEnglish, Error, 59,
       "Reciclador de monedas por encima de su capacidad, realice pagos o bien vacíe parcial o totalmente."},
      {kSpanish, Error, 90, "Error de comunicación con Tillwarden (HLSV)"},
      {kEnglish, Error, 92, "Timeout waiting answer from HLSV"},
      {kSpanish, Warning, 55, "Error de calibración Zoror Udaduv"},
      {kEnglish, Warning, 17, "Coin jam in validation area o r validation sensor needs cleaning"},
      {kSpanish, Display, 1, "     TILLWARDEN"},
      {kSpanish, Display, 15, "....OCURRIó UN ERROR"},
      {kSpanish, Display, 22, "     ¡ATENCION!     "},
      {kEnglish, Display, 19, "TOTAL PAID:         "},
      {kEnglish, Display, 18, "PAID :"},
  };
  for (const auto& c : cases) {
    const auto texts = loaded(c.language);
    const std::string text = c.table == Error     ? texts.getErrorText(c.code)
                             : c.table == Warning ? texts.getWarningText(c.code)
                                                  : texts.getVisorText(c.code);
    EXPECT_EQ(text, c.text) << "language " << c.language << " table " << c.table << " code " << c.code;
  }
}

// Exactly the listed codes have a text, in both languages, and the display
// lines have the machine's widths.
TEST(MultiIdioma, EveryCodeOfEveryTable) {
  const auto errors = range(1, 51) + range(55, 60) + std::set<int>{70, 90, 92};
  const auto warnings = range(1, 19) + std::set<int>{22, 23, 25, 26, 32, 33, 35, 55};
  const auto display = range(1, 23) + range(25, 32);
  // Maps a display code to its Spanish and English widths; lines not listed must have exactly 20
  // characters. Code 18 needs 8 in Spanish and 6 in English, the length of "PAID :".
  const std::map<int, std::pair<std::size_t, std::size_t>> shortLines{{1, {15, 15}},  {17, {8, 6}},   {18, {8, 6}},
                                                                      {26, {11, 12}}, {27, {11, 12}}, {29, {4, 4}}};
  for (int language : {kSpanish, kEnglish}) {
    const auto texts = loaded(language);
    // Runs one code past each end of the table's 0..92, so the range check is exercised as well.
    for (int code = -1; code <= 93; ++code)
      EXPECT_EQ(!texts.getErrorText(code).empty(), errors.count(code) == 1) << language << " error " << code;
    for (int code = -1; code <= 56; ++code)
      EXPECT_EQ(!texts.getWarningText(code).empty(), warnings.count(code) == 1) << language << " warning " << code;
    for (int code = -1; code <= 34; ++code) {
      const auto line = texts.getVisorText(code);
      EXPECT_EQ(!line.empty(), display.count(code) == 1) << language << " display " << code;
      if (line.empty()) continue;
      const auto widths = shortLines.count(code) ? shortLines.at(code) : std::pair<std::size_t, std::size_t>{20, 20};
      EXPECT_EQ(characters(line), language == kSpanish ? widths.first : widths.second)
          << language << " display " << code;
    }
  }
}

TEST(MultiIdioma, UnknownCodesAndUnloadedTablesAreEmpty) {
  const MultiIdioma unloaded;
  EXPECT_EQ(unloaded.getErrorText(1), "");
  const auto texts = loaded(kSpanish);
  // 93 and -1 lie just outside the table, 52 is inside it but has no text, and 32767 is the
  // largest 16-bit code.
  for (std::int16_t code : {std::int16_t(93), std::int16_t(-1), std::int16_t(52), std::int16_t(32767)})
    EXPECT_EQ(texts.getErrorText(code), "") << code;
  EXPECT_EQ(texts.getWarningText(56), "");
  EXPECT_EQ(texts.getWarningText(20), "");
  EXPECT_EQ(texts.getVisorText(34), "");
  EXPECT_EQ(texts.getVisorText(-32768), "");
}

TEST(MultiIdioma, DisplayTextsChangedAndReloaded) {
  auto texts = loaded(kSpanish);
  texts.SetVisorText(1, "OTRO");
  texts.SetVisorText(0, "CERO");
  texts.SetVisorText(34, "FUERA");
  // Code 24 has no standard text in either language, yet it lies in 2..33 and so can be set.
  texts.SetVisorText(24, "Linea 24");
  texts.SetVisorText(5, "Linea 5");
  EXPECT_EQ(texts.getVisorText(1), "     TILLWARDEN");
  EXPECT_EQ(texts.getVisorText(0), "");
  EXPECT_EQ(texts.getVisorText(24), "Linea 24");
  EXPECT_EQ(texts.getVisorText(5), "Linea 5");

  texts.CarregarIdioma(kEnglish);
  EXPECT_EQ(texts.getVisorText(5), "    SYSTEM ERROR    ");
  // English has a text for code 5 and overwrites the replacement, but none for 24, so that one
  // survives the reload.
  EXPECT_EQ(texts.getVisorText(24), "Linea 24");
  EXPECT_EQ(texts.getErrorText(1), "Communication not initiated");
  texts.CarregarIdioma(kSpanish);
  EXPECT_EQ(texts.getErrorText(1), "Comunicación no iniciada");
}
