#pragma once
// Start-up: the one log path of the command line.
#include <optional>
#include <string>

namespace logscope {

// The path named by the whole argument text (`Command$`): shorter than 2
// characters names nothing; a text that begins with a double quote loses its
// first and its last character. Nothing either when the file cannot be
// measured or is empty.
std::optional<std::string> fileFromCommandLine(const std::string& command);

}  // namespace logscope
