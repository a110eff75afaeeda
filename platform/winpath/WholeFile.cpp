#include "platform/winpath/WholeFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace platform::winpath {

bool readWholeFile(const fs::path& file, std::string& bytes, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    error = "cannot read " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  bytes = text.str();
  return true;
}

bool replaceFile(const fs::path& file, std::string_view bytes, std::string& error) {
  std::error_code ec;
  fs::path target = file;
  if (fs::is_symlink(file, ec)) {
    target = fs::read_symlink(file, ec);
    if (target.is_relative()) target = file.parent_path() / target;
  }
  const auto fail = [&](const char* what, int number) {
    error = std::string(what) + " " + target.string() + ": " + std::strerror(number);
    return false;
  };
  struct stat existing {};
  const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0644;

  std::string temp = target.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail("cannot write beside", errno);
  ::fchmod(fd, mode);
  int problem = 0;
  for (size_t written = 0; written < bytes.size() && !problem;) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n > 0)
      written += static_cast<size_t>(n);
    else if (n == 0)
      problem = EIO;
    else if (errno != EINTR)
      problem = errno;
  }
  if (!problem && ::fsync(fd) != 0) problem = errno;
  if (::close(fd) != 0 && !problem) problem = errno;
  if (!problem && std::rename(temp.c_str(), target.c_str()) != 0) problem = errno;
  if (problem) {
    ::unlink(temp.c_str());
    return fail("cannot write", problem);
  }
  return true;
}

}  // namespace platform::winpath
