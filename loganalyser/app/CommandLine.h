#pragma once
// Start-up: the one log path of the command line.
#include <optional>
#include <string>

namespace logscope {

// What the whole argument text (`Command$`) names.
struct NamedLog {
  std::optional<std::string> path;  // the file to show
  std::string unreadable;           // "<path>: <why>" for a path that cannot be measured
};

// A text shorter than 2 characters names nothing; a text that begins with a
// double quote loses its first and its last character. An empty file is
// nothing to show; a path that cannot be measured (not there, not this
// user's to read) is told why, so that a mistyped name is not taken for an
// empty log.
NamedLog fileFromCommandLine(const std::string& command);

}  // namespace logscope
