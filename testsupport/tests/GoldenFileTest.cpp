/*
 * Checks the golden file comparison on small texts in a temp folder. A table covers a match and
 * several kinds of difference, looking for fragments of the failure message. The other test takes
 * one file from missing, through being written in update mode, to a normal match.
 */
#include "testsupport/GoldenFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport/TestEnvironment.h"

using testsupport::matchesGoldenFile;

TEST(GoldenFile, AMismatchNamesTheFirstDifferingLine) {
  struct Case {
    const char* name;
    const char* expected;
    const char* actual;
    std::vector<std::string> message;  // empty: the two match
  } const cases[] = {
      {"equal", "Total: 12,50\nFin\n", "Total: 12,50\nFin\n", {}},
      {"a changed line",
       "Cabecera\nTotal: 12,50\nFin\n",
       "Cabecera\nTotal: 12,05\nFin\n",
       {"at line 2\n", "expected: \"Total: 12,50\"\n", "actual:   \"Total: 12,05\"\n"}},
      {"a line end",
       "Aviso\r\nFin\n",
       "Aviso\nFin\n",
       {"at line 1\n", "expected: \"Aviso\\r\"", "actual:   \"Aviso\"\n"}},
      {"output cut short", "A\nB\n", "A\n", {"at line 2\n", "expected: \"B\"", "actual:   (end of output)"}},
      {"output runs on", "A\n", "A\nB\tC\n", {"at line 2\n", "expected: (end of file)", "actual:   \"B\\tC\""}},
      {"last line feed", "A\n", "A", {"at line 1\n", "(line feed differs)"}},
  };
  testsupport::TestEnvironment world;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same file, so the cases don't depend on one another.
    const auto file = world.writeFile("golden/report.txt", c.expected);
    const auto result = matchesGoldenFile(file, c.actual);
    EXPECT_EQ(bool(result), c.message.empty());
    const std::string message = result.message();
    for (const auto& part : c.message) EXPECT_NE(message.find(part), std::string::npos) << part << "\nin\n" << message;
    if (!c.message.empty()) {
      EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    }
  }
}

TEST(GoldenFile, UpdateModeWritesTheFileAndAMissingOneFails) {
  testsupport::TestEnvironment world;
  const auto file = world.root() / "golden" / "new" / "report.txt";
  const auto missing = matchesGoldenFile(file, "uno\n");
  EXPECT_FALSE(missing);
  EXPECT_NE(std::string(missing.message()).find("missing golden file"), std::string::npos);

  // Set for one call only, so that the last check compares instead of writing. A failed EXPECT
  // doesn't leave the test, so unsetenv is still reached.
  setenv("TW_UPDATE_GOLDEN", "1", 1);
  EXPECT_TRUE(matchesGoldenFile(file, "uno\r\ndos"));
  unsetenv("TW_UPDATE_GOLDEN");
  // The CR LF and the missing final line feed must be kept byte for byte.
  EXPECT_EQ(testsupport::TestEnvironment::readFile(file), "uno\r\ndos");
  EXPECT_TRUE(matchesGoldenFile(file, "uno\r\ndos"));
}
