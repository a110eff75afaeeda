/*
 * Checks the INI reader and writer of platform::profile against real files in a test environment.
 * Texts stand in the source as UTF-8, are turned into Windows-1252 for the file and are expected
 * back from reads as UTF-8. Reads go through tables of independent cases, while writes run as
 * ordered steps on one file whose complete bytes are compared at the end, so a change to a line
 * that should stay also fails. The last test writes its files without that conversion, because
 * their byte order marks select another encoding.
 */
#include <gtest/gtest.h>

#include "platform/codepage/Cp1252.h"
#include "platform/profile/Profile.h"
#include "testsupport/TestEnvironment.h"

namespace profile = platform::profile;
namespace fs = std::filesystem;

namespace {

class Profile : public testing::Test {
 protected:
  // Converts to Windows-1252 first, so an "ñ" is the single byte 0xF1 on disk. Files in another
  // encoding have to go through env.writeFile directly.
  fs::path write(const char* name, const std::string& utf8) {
    return env.writeFile(name, platform::cp1252::fromUtf8(utf8));
  }
  testsupport::TestEnvironment env;
};

}  // namespace

TEST_F(Profile, ReadsAsWindowsDoes) {
  const fs::path file = write("Lang.ini",
                              "; Lang.ini de prueba\r\n"
                              "huérfana=antes de toda sección\r\n"
                              "[ERR]\r\n"
                              "5 = \"  Error de comunicación  \"\r\n"
                              "5=el segundo no cuenta\r\n"
                              "Lit0=\t texto con blancos   \r\n"
                              "Q1='simple'\r\n"
                              "Q2=\"solo una\r\n"
                              "Q3=\"a\" y \"b\"\r\n"
                              "Vacío=\r\n"
                              ";6=comentario\r\n"
                              "sin igual\r\n"
                              "[err]\r\n"
                              "6=de la segunda sección\r\n"
                              "[Cobrar]\n"
                              "lblTotal=Total €\n"
                              "  [ COMMON ]  \n"
                              "Lit1 = Todas");
  struct Case {
    const char* section;
    const char* key;
    const char* defaultValue;
    // Counts the terminating NUL, as the Win32 call does: 6 leaves room for five characters ("
    // Err"), and 1 leaves room for none.
    size_t buffer;
    const char* expected;
  };
  // Blanks around a value are trimmed, but those inside quotes survive. Quotes go only as an outer
  // pair: Q3 loses its first and last one and keeps the inner two, while Q2 keeps its lone one. Of
  // two equal keys the first wins. An empty value is still a found value, so VACÍO gives "" and
  // not "def". Trailing blanks of the default are trimmed too.
  const Case cases[] = {
      {"ERR", "5", "", 255, "  Error de comunicación  "},
      {"err", "5", "", 255, "  Error de comunicación  "},
      {"ERR", "Lit0", "", 255, "texto con blancos"},
      {"ERR", "Q1", "", 255, "simple"},
      {"ERR", "Q2", "", 255, "\"solo una"},
      {"ERR", "Q3", "", 255, "a\" y \"b"},
      {"ERR", "VACÍO", "def", 255, ""},
      {"ERR", "6", "def", 255, "def"},   // only the first [ERR] counts
      {"ERR", ";6", "def", 255, "def"},  // a comment is no key
      {"ERR", "sin igual", "def", 255, "def"},
      {"", "huérfana", "def", 255, "def"},
      {"cobrar", "LBLTOTAL", "", 255, "Total €"},
      {"Common", "lit1", "", 255, "Todas"},
      {"ERR", "falta", "por defecto  ", 255, "por defecto"},
      {"ERR", "falta", "  ", 255, ""},
      {"NADA", "x", "d", 255, "d"},
      {"ERR", "5", "", 6, "  Err"},
      {"Cobrar", "lblTotal", "", 8, "Total €"},  // characters, not bytes
      {"Cobrar", "lblTotal", "", 1, ""},
      {"ERR", "falta", "largo", 3, "la"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(profile::getString(file, c.section, c.key, c.defaultValue, c.buffer), c.expected)
        << c.section << " / " << c.key;
  }
  // The file's name without regard to case; a missing file gives the default.
  EXPECT_EQ(profile::getString(env.root() / "LANG.INI", "cobrar", "lbltotal", ""), "Total €");
  EXPECT_EQ(profile::getString(env.root() / "Otro.ini", "ERR", "5", "def"), "def");
}

TEST_F(Profile, IntegersAsWindowsReadsThem) {
  const fs::path file = write("n.ini", "[N]\na=42\nb=-17\nc=12abc\nd=abc\ne=\nf=4294967297\ng= 7 \n");
  struct Case {
    const char* key;
    int expected;
  };
  // Leading digits count and the rest is dropped, so "12abc" is 12. Text without digits is 0, but
  // an empty value gives the default 99, like a missing key. 4294967297 is 2^32 + 1 and wraps to
  // 1.
  const Case cases[] = {{"a", 42}, {"b", -17}, {"c", 12}, {"d", 0}, {"e", 99}, {"f", 1}, {"g", 7}, {"falta", 99}};
  for (const auto& c : cases) EXPECT_EQ(profile::getInt(file, "n", c.key, 99), c.expected) << c.key;
  EXPECT_EQ(profile::getInt(env.root() / "none.ini", "n", "a", -5), -5);
}

TEST_F(Profile, WritesKeepEveryOtherLine) {
  const fs::path file = write("Config.ini", "; cabecera\r\n[GENERAL]\r\nTimeLimit=45\r\n\r\n[Otra]\r\nx=1");
  struct Step {
    const char* section;
    const char* key;
    const char* value;
  };
  // The steps build on each other: each one edits the file the step before it left.
  const Step steps[] = {
      {"general", "TIMELIMIT", "60"},  // keeps the key's spelling
      {"GENERAL", "Año", "ñ"},         // after the section's last line
      {"Otra", "y", "2"},              // the last line had no line end
      {"Nueva", "k", "v"},             // a new section at the end
  };
  // Stops at the first failed step, since the final comparison needs all of them.
  for (const auto& s : steps) ASSERT_TRUE(profile::writeString(file, s.section, s.key, s.value)) << s.key;
  EXPECT_EQ(env.readFile(file),
            "; cabecera\r\n[GENERAL]\r\nTimeLimit=60\r\nA\xF1o=\xF1\r\n\r\n[Otra]\r\nx=1\r\ny=2\r\n[Nueva]\r\nk=v\r\n");

  const fs::path created = env.root() / "nuevo.ini";
  ASSERT_TRUE(profile::writeString(created, "S", "k", "v"));
  // A new file starts straight with the section line and uses CR LF.
  EXPECT_EQ(env.readFile(created), "[S]\r\nk=v\r\n");

  // The file may be missing, but its folder must exist: the write fails and creates no folder on
  // the way.
  EXPECT_FALSE(profile::writeString(env.root() / "no" / "such" / "x.ini", "S", "k", "v"));
  EXPECT_FALSE(fs::exists(env.root() / "no"));
}

TEST_F(Profile, UnicodeFilesStayUnicode) {
  // "[T]\nk=Ω€\n" in UTF-16 little endian with its byte order mark.
  const std::string utf16("\xFF\xFE[\0T\0]\0\n\0k\0=\0\xA9\x03\xAC\x20\n\0", 20);
  const fs::path file = env.writeFile("u16.ini", utf16);
  EXPECT_EQ(profile::getString(file, "t", "K", ""), "Ω€");
  ASSERT_TRUE(profile::writeString(file, "T", "k", "Ж"));
  // The length is given because the text contains NUL bytes: two for the byte order mark plus
  // eight characters of two bytes make 18. "Ж" is U+0416, stored low byte first as 16 04.
  EXPECT_EQ(env.readFile(file), std::string("\xFF\xFE[\0T\0]\0\n\0k\0=\0\x16\x04\n\0", 18));

  const fs::path utf8 = env.writeFile("u8.ini", "\xEF\xBB\xBF[T]\nk=Ω\n");
  EXPECT_EQ(profile::getString(utf8, "T", "k", ""), "Ω");
  ASSERT_TRUE(profile::writeString(utf8, "T", "j", "Ж"));
  // The added line ends in a bare LF like the lines already there, and the mark stays in front.
  EXPECT_EQ(env.readFile(utf8), "\xEF\xBB\xBF[T]\nk=Ω\nj=Ж\n");
}
