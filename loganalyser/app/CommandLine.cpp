#include "loganalyser/app/CommandLine.h"

#include <sys/stat.h>

namespace logscope {

std::optional<std::string> fileFromCommandLine(const std::string& command) {
  if (command.size() < 2) return std::nullopt;
  std::string path = command;
  if (path.front() == '"') path = path.substr(1, path.size() - 2);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || st.st_size == 0) return std::nullopt;
  return path;
}

}  // namespace logscope
