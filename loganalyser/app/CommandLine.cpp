/*
 * Strips the quotes from the argument text and sorts the path by what stat says of it.
 */
#include "loganalyser/app/CommandLine.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace logscope {

NamedLog fileFromCommandLine(const std::string& command) {
  if (command.size() < 2) return {};
  std::string path = command;
  // A quoted a.log has 7 characters and leaves 5.
  if (path.front() == '"') path = path.substr(1, path.size() - 2);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {std::nullopt, path + ": " + std::generic_category().message(errno)};
  if (st.st_size == 0) return {};
  return {path, {}};
}

}  // namespace logscope
