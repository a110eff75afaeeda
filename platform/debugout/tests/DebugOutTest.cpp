/*
 * Checks where debug lines go: to stderr under the right setting, or to a sink in its place. The
 * variable and the sink belong to the whole process, so the tests clear them after use.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/debugout/DebugOut.h"

namespace dbg = platform::debugout;

namespace {

// Runs `body` with the variable set (or unset) and returns what reached stderr.
template <typename Body>
std::string stderrOf(const char* variableValue, Body body) {
  if (variableValue)
    setenv(dbg::kEnableVariable, variableValue, 1);
  else
    unsetenv(dbg::kEnableVariable);
  // Captures the stderr of the whole process until it is collected, so threads started by `body`
  // must have ended when it returns.
  testing::internal::CaptureStderr();
  body();
  std::string text = testing::internal::GetCapturedStderr();
  unsetenv(dbg::kEnableVariable);
  return text;
}

}  // namespace

TEST(DebugOut, StderrOnlyWhenTheSettingIsOne) {
  struct Case {
    const char* value;
    std::string expected;
  };
  const Case cases[] = {
      {nullptr, ""},
      {"0", ""},
      {"yes", ""},
      {"1", "Connect 127.0.0.1:8001\nalready ends\n"},
  };
  for (const auto& c : cases) {
    // The second line brings its own newline and must not get another.
    const std::string text = stderrOf(c.value, [] {
      dbg::write("Connect 127.0.0.1:8001");
      dbg::write("already ends\n");
    });
    EXPECT_EQ(text, c.expected) << (c.value ? c.value : "(unset)");
  }
}

TEST(DebugOut, ASinkTakesEveryLineFromEveryThread) {
  // Needs no lock of its own: write calls the sink under its mutex, so the four threads append one
  // at a time.
  std::vector<std::string> lines;
  dbg::setSink([&](std::string_view line) { lines.emplace_back(line); });
  const std::string text = stderrOf("1", [] {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([t] {
        for (int i = 0; i < 250; ++i) dbg::write("thread " + std::to_string(t));
      });
    }
    for (auto& thread : threads) thread.join();
  });
  // The sink refers to the local `lines`, so it goes before the ASSERT below can leave the test
  // early.
  dbg::setSink({});
  EXPECT_EQ(text, "");  // a sink replaces stderr
  ASSERT_EQ(lines.size(), 1000u);
  for (const auto& line : lines) EXPECT_EQ(line.rfind("thread ", 0), 0u) << line;

  // The default comes back with an empty sink.
  EXPECT_EQ(stderrOf("1", [] { dbg::write("back"); }), "back\n");
}
