/*
 * Maps a kind to one of three fixed paths, resolves that path and appends one formatted number,
 * sending failures to the debug output instead of the caller.
 */
#include "loganalyser/app/TimingFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/debugout/DebugOut.h"
#include "platform/winpath/WinPath.h"

namespace logscope {

void AfegeixTemps(std::string_view kind, int32_t value) {
  const char* label = kind == "R"    ? "C:\\TempsR.csv"
                      : kind == "CB" ? "C:\\TempsCB.csv"
                      : kind == "P"  ? "C:\\TempsP.csv"
                                     : nullptr;
  if (!label) return;
  const platform::winpath::Resolved resolved = platform::winpath::resolve(label);
  if (!resolved) {
    platform::debugout::write("Logscope: " + resolved.error);
    return;
  }
  const int fd = ::open(resolved.path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    platform::debugout::write(std::string("Logscope: cannot append to ") + label);
    return;
  }
  // 42 becomes " 42 " and -7 becomes "-7 ", each followed by CR LF.
  const std::string line = (value < 0 ? "" : " ") + std::to_string(value) + " \r\n";
  // The line goes out in one write, and a short write counts as a failure too.
  if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    platform::debugout::write(std::string("Logscope: cannot append to ") + label);
  ::close(fd);
}

}  // namespace logscope
