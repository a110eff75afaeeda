// The board options of the TWarden program: what they set, and what they refuse.
#include <gtest/gtest.h>

#include "standins/controller/BoardOptions.h"
#include "standins/controller/MachineConfig.h"
#include "testsupport/TestEnvironment.h"

using namespace standins::controller;

namespace {

// Checks board options in two steps: parsing a list of words into options or an error text, then
// applying those options to a euro MachineConfig. Refusals of the words themselves come from
// parsing, while a folder that can't be read is refused only on applying. The folder case works on
// real files in a temporary environment.
TEST(BoardOptions, SetTheBoardOrSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> options;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {{}, nullptr},
      {{"--firmware", "1.5", "--kind", "2", "--no-version", "--refuse-handshake", "--refuse-network"}, nullptr},
      {{"--firmware"}, "--firmware needs a value"},
      {{"--firmware", "1|5"}, "--firmware takes no \"|\" or \"#\""},
      {{"--kind", "256"}, "--kind takes a device kind from 0 to 255"},
      {{"--kind", "x"}, "--kind takes a device kind from 0 to 255"},
      {{"--bored"}, "unknown option --bored"},
  };
  for (const auto& c : cases) {
    // Declared inside the loop so that a message left by one case can't satisfy the next.
    std::string error;
    const auto options = parseBoardOptions(c.options, &error);
    EXPECT_EQ(options.has_value(), c.error == nullptr);
    if (c.error) {
      EXPECT_EQ(error, c.error);
    }
  }
  const auto old = parseBoardOptions({"--firmware", "1.5", "--kind", "2", "--no-version"}, nullptr);
  MachineConfig config = MachineConfig::euro();
  ASSERT_TRUE(applyBoardOptions(*old, config, nullptr));
  EXPECT_EQ(config.network.firmwareVersion, "1.5");
  EXPECT_EQ(config.firmwareDeviceKind, 2);
  EXPECT_FALSE(config.network.reportsVersion);
}

TEST(BoardOptions, ThePackedLogsOfAFolder) {
  testsupport::TestEnvironment env;
  env.writeFile("logs/LOG1.log", "one");
  // The explicit length 3 keeps the zero byte and the "o" after it; a plain literal would end at
  // "t".
  env.writeFile("logs/log2.LOG", std::string("t\0o", 3));
  // Neither this name nor LOG.txt may be picked up: one lacks the "log" start, the other the
  // ".log" ending, both matched in either letter case.
  env.writeFile("logs/other.log", "x");
  env.writeFile("logs/LOG.txt", "x");
  const auto options = parseBoardOptions({"--board", (env.root() / "logs").string()}, nullptr);
  MachineConfig config = MachineConfig::euro();
  ASSERT_TRUE(applyBoardOptions(*options, config, nullptr));
  EXPECT_EQ(config.logFiles,
            (std::map<std::string, std::string>{{"LOG1.log", "one"}, {"log2.LOG", std::string("t\0o", 3)}}));
  std::string error;
  EXPECT_FALSE(
      applyBoardOptions(*parseBoardOptions({"--board", (env.root() / "none").string()}, nullptr), config, &error));
  EXPECT_NE(error.find("cannot read the folder"), std::string::npos);
}

}  // namespace
