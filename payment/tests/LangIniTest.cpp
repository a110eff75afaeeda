// Texts from Lang.ini: the profile semantics the library relies on, the
// display lines and the parameter help texts.
#include <gtest/gtest.h>

#include "payment/core/LibraryFolder.h"
#include "payment/core/ModIdi.h"
#include "payment/core/MultiLanPar.h"
#include "platform/codepage/Cp1252.h"
#include "testsupport/TestEnvironment.h"

namespace lumo {
namespace {

// Gives each test its own library folder, in which Lang.ini is missing until write is called.
struct LangIni : ::testing::Test {
  testsupport::TestEnvironment env;
  void SetUp() override { setLibraryFolder(env.root() / "lib"); }
  void TearDown() override { setLibraryFolder({}); }
  // Lang.ini as Windows writes it: Windows-1252, CR LF.
  void write(const std::string& utf8, const std::string& name = "Lang.ini") {
    // The literals here are UTF-8, so they are converted first; otherwise the accents would reach
    // the readers as two bytes each.
    env.writeFile(std::filesystem::path("lib") / name, platform::cp1252::fromUtf8(utf8));
  }
};

TEST_F(LangIni, WithoutAFileEveryReaderGivesItsDefault) {
  EXPECT_EQ(TextError(26, "Error de comunicación"), "Error de comunicación");
  EXPECT_EQ(TextComu("Lit25", "Hay un saldo disponible de"), "Hay un saldo disponible de");
  // The default goes through the same alignment as a line from the file: 12 characters centred in
  // 20 leave 4 blanks on each side.
  EXPECT_EQ(LiniaDisplay(10, "C,...Espere..."), "    ...Espere...    ");
}

TEST_F(LangIni, ReadsLikeTheProfileFunctions) {
  // Section, key and file names are written here in a different case from the one asked for, so
  // the lookups must ignore case in all three.
  write(
      "[err]\r\n26=  Sin enlace  \r\n"
      "[COMMON]\r\nlit1=\"Entre comillas\"\r\nLit2=Uno/CRLF/Dos\r\nLit3=uno/crlf/dos\r\nLit4=\r\n"
      "Lit5=" +
          std::string(600, 'x') +
          "\r\nLit6=  /CRLF/Tres  \r\nLit7=Añadir ¡ya!\r\n"
          "[WRN]\r\n-3=Menos tres\r\n"
          "[Parametros]\r\nBot_7=Siete\r\n",
      "LANG.INI");
  // An entry that is present but empty gives an empty text, not the default. Values are cut at 511
  // characters. The /CRLF/ mark counts only in capitals, and blanks are trimmed before it is
  // replaced, so Lit6 keeps its leading line break. A default loses its trailing blanks too.
  struct Case {
    std::string got, expected;
  } cases[] = {
      {TextError(26, "d"), "Sin enlace"},
      {TextComu("LIT1", "d"), "Entre comillas"},
      {TextComu("Lit2", "d"), "Uno\r\nDos"},
      {TextComu("Lit3", "d"), "uno/crlf/dos"},
      {TextComu("Lit4", "d"), ""},
      {TextComu("Lit5", "d"), std::string(511, 'x')},
      {TextComu("Lit6", "d"), "\r\nTres"},
      {TextComu("Lit7", "d"), "Añadir ¡ya!"},
      {TextComu("Lit8", "Por defecto  "), "Por defecto"},
      {TextWarning(-3, "d"), "Menos tres"},
      {TextForm("parametros", "bot_7", "7"), "Siete"},
      {TextSeccio("Parametros", "Bot_8", "8"), "8"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST_F(LangIni, DisplayLinesAreTwentyCharactersAligned) {
  write(
      "[DSP]\r\n2=R,Hola\r\n3=Hola\r\n4=L,Hola\r\n5=c,Hola\r\n6=C,Uno,Dos\r\n7=C,123456789012345678901234\r\n"
      "8=  C, a  b  \r\n9=\r\n10=\" C,Hola\"\r\n11=C,¡ATENCIóN!\r\n");
  // Without a prefix the text is centred. Only capital C and R are obeyed, so "c," falls to the
  // left, as does the quoted line whose C follows a blank. Text ends at a second comma or at 20
  // characters. An odd remainder goes to the right: "Uno" has 8 blanks before it and 9 after.
  struct Case {
    std::int16_t code;
    const char* line;
  } cases[] = {
      {2, "                Hola"},  {3, "        Hola        "}, {4, "Hola                "},
      {5, "Hola                "},  {6, "        Uno         "}, {7, "12345678901234567890"},
      {8, "        a  b        "},  {9, "                    "}, {10, "Hola                "},
      {11, "     ¡ATENCIóN!     "},
  };
  for (const auto& c : cases) EXPECT_EQ(LiniaDisplay(c.code, "C,default"), c.line) << c.code;
}

TEST_F(LangIni, MultiLanParKeepsItsDefaultsAndTheFixedLines) {
  write("[CLSMULTILANPAR]\r\nInfo_0=Importe/CRLF/máximo\r\n[DSP]\r\n17=R,A PAGAR:\r\n");
  const MultiLanPar texts;
  EXPECT_EQ(texts.GetTextInfo(0), "Importe\r\nmáximo");
  EXPECT_EQ(texts.GetTextInfo(5),
            "En caso de detectar un cambio superior al permitido, rechazar el billete automaticamente.\r\n"
            "1 = Automatico, 0 = Manual (se pedirá confirmación)");
  EXPECT_EQ(texts.GetTextHeader(1), texts.GetTextHeader(0));
  EXPECT_EQ(texts.GetTextHeader(12), "");
  EXPECT_EQ(texts.GetTextInfo(-1), "");
  EXPECT_EQ(texts.GetTextDisplay(0), "");
  EXPECT_EQ(texts.GetTextDisplay(1), "TILLWARDEN");
  EXPECT_EQ(texts.GetTextDisplay(17), "            A PAGAR:");
  EXPECT_EQ(texts.GetTextDisplay(18), "PAGADO :            ");
  EXPECT_EQ(texts.GetTextDisplay(22), "     ¡ATENCIóN!     ");
  EXPECT_EQ(texts.GetTextDisplay(24), "");
  EXPECT_EQ(texts.GetTextDisplay(33), "");
}

}  // namespace
}  // namespace lumo
