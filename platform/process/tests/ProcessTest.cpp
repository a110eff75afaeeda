#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <QTemporaryDir>

#include "platform/process/Process.h"

namespace fs = std::filesystem;
using platform::process::startProgram;

TEST(Process, ArgumentsReachTheProgramUntouched) {
  QTemporaryDir dir;
  const fs::path folder = dir.path().toStdString();
  const fs::path script = folder / "Record";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/args.tmp\"\n"
           "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"\n";
  }
  fs::permissions(script, fs::perms::owner_all);
  long long seenPid = 0;
  auto previous = platform::process::setStartObserver([&](const fs::path&, long long pid) { seenPid = pid; });
  const auto started = startProgram(script, {"8001,8002,123456; touch pwned"});
  platform::process::setStartObserver(previous);
  ASSERT_TRUE(started) << started.error;
  EXPECT_EQ(seenPid, started.pid);
  for (int i = 0; i < 200 && !fs::exists(folder / "args"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(folder / "args");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1\n8001,8002,123456; touch pwned\n");
  EXPECT_FALSE(fs::exists(folder / "pwned"));
}

TEST(Process, MissingProgramIsAClearError) {
  const auto started = startProgram("/nonexistent/TWarden", {"1,2,3"});
  EXPECT_FALSE(started);
  EXPECT_NE(started.error.find("/nonexistent/TWarden"), std::string::npos);
}
