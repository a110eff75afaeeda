#pragma once
// A host for running the kitchen programs in the test's own process: it
// records every box and report, closes each box at once (or, with
// `nobodyWatches`, cannot show one) and records the waits instead of waiting.
#include <functional>
#include <string>
#include <vector>

#include "kitchenprint/core/Host.h"

namespace kitchenprint::testing {

struct RecordingHost : Host {
  std::vector<std::string> messages, reports;
  std::vector<int> sleeps;
  std::function<void()> onMessage;  // runs as a box is closed
  std::function<void()> onSleep;
  bool nobodyWatches = false;

  bool showMessage(std::string_view text) override {
    messages.emplace_back(text);
    if (onMessage) onMessage();
    return !nobodyWatches;
  }
  void report(std::string_view text) override { reports.emplace_back(text); }
  void sleep(int milliseconds) override {
    sleeps.push_back(milliseconds);
    if (onSleep) onSleep();
  }
  char decimalSeparator() const override { return ','; }
};

}  // namespace kitchenprint::testing
