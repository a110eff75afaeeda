#pragma once
// The printing tools' host on this platform: the program folder, message
// boxes, the wait and the debug output of the platform layers, and the
// regional settings of the process locale.
#include "printtools/core/Tool.h"

namespace printtools {

class PlatformHost : public ToolHost {
 public:
  std::filesystem::path programFolder() override;
  void message(std::string_view title, std::string_view text) override;
  void sleep(std::uint32_t milliseconds) override;
  void trace(std::string_view line) override;
  std::string shortDate(int year, int month, int day) override;
  std::string timeOfDay(int hour, int minute, int second) override;
  std::string decimalSeparator() override;
};

}  // namespace printtools
