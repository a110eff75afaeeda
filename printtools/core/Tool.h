#pragma once
// What the printing tools share around their job: the host they run in (the
// program folder, the message box, the wait, the debug output) and the one
// error handler.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/errors/RunTimeError.h"

namespace printtools {

using platform::errors::RunTimeError;

class ToolHost {
 public:
  virtual ~ToolHost() = default;
  // The folder of the tool's own program, where its files are.
  virtual std::filesystem::path programFolder() = 0;
  // A message box with an OK button titled `title`; returns when it is closed.
  virtual void message(std::string_view title, std::string_view text) = 0;
  // Sleep: the millisecond wait, without handling window messages.
  virtual void sleep(std::uint32_t milliseconds) = 0;
  // A line on the system debugger output.
  virtual void trace(std::string_view line) = 0;
  // The regional settings' short date, time of day and decimal separator.
  virtual std::string shortDate(int year, int month, int day) = 0;
  virtual std::string timeOfDay(int hour, int minute, int second) = 0;
  virtual std::string decimalSeparator() = 0;
};

// "Impresora desconectada ó sin papel" for error 75, else "Error <number>".
std::string errorMessage(const RunTimeError& error);

// Runs the whole job under one handler: its first failure stops it and shows
// the message in a box titled `tool`. 0 when the job is done, 1 after the
// message.
int runTool(std::string_view tool, ToolHost& host, const std::function<bool(RunTimeError&)>& job);

}  // namespace printtools
