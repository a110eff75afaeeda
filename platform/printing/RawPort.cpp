#include "platform/printing/RawPort.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/winpath/WinPath.h"

namespace platform::printing {

namespace errors = platform::errors;
using platform::errors::runTimeError;

RawPort::~RawPort() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawPort::open(std::string_view portText, RunTimeError& error) {
  if (fd_ >= 0) {
    error = runTimeError(errors::kFileAlreadyOpen);
    return false;
  }
  const auto resolved = platform::winpath::resolve(portText);
  if (!resolved) {
    error = runTimeError(errors::kFileNotFound);
    error.description += " (" + resolved.error + ")";
    return false;
  }
  fd_ = ::open(resolved.path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    error = platform::errors::openError(errno);
    return false;
  }
  struct stat info {};
  device_ = ::fstat(fd_, &info) == 0 && S_ISCHR(info.st_mode);
  return true;
}

bool RawPort::write(std::string_view bytes, RunTimeError& error) {
  if (fd_ < 0) {
    error = runTimeError(errors::kBadFileNumber);
    return false;
  }
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      error = device_ ? runTimeError(errors::kPathFileAccess) : platform::errors::writeError(errno);
      return false;
    }
    bytes.remove_prefix(size_t(written));
  }
  return true;
}

bool RawPort::close(RunTimeError& error) {
  if (fd_ < 0) {
    error = runTimeError(errors::kBadFileNumber);
    return false;
  }
  const int result = ::close(fd_);
  fd_ = -1;
  if (result != 0 && errno != EINTR) {
    error = platform::errors::writeError(errno);
    return false;
  }
  return true;
}

}  // namespace platform::printing
