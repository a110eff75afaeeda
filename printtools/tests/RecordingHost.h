#pragma once
// A host that keeps what a tool shows, waits for and traces, for running a
// tool's job inside the test; the regional settings are Spain's.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "printtools/core/Tool.h"

namespace printtools::testing {

class RecordingHost : public ToolHost {
 public:
  explicit RecordingHost(std::filesystem::path folder) : folder_(std::move(folder)) {}

  std::filesystem::path programFolder() override { return folder_; }
  void message(std::string_view title, std::string_view text) override { messages.emplace_back(title, text); }
  void sleep(std::uint32_t milliseconds) override { sleeps.push_back(milliseconds); }
  void trace(std::string_view line) override { traces.emplace_back(line); }
  std::string shortDate(int year, int month, int day) override { return format("%02d/%02d/%04d", day, month, year); }
  std::string timeOfDay(int hour, int minute, int second) override {
    return format("%d:%02d:%02d", hour, minute, second);
  }
  std::string decimalSeparator() override { return ","; }

  std::vector<std::pair<std::string, std::string>> messages;  // title, text
  std::vector<std::uint32_t> sleeps;
  std::vector<std::string> traces;

 private:
  static std::string format(const char* pattern, int a, int b, int c) {
    char text[32];
    std::snprintf(text, sizeof text, pattern, a, b, c);
    return text;
  }
  std::filesystem::path folder_;
};

}  // namespace printtools::testing
