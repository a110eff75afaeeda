/*
 * Wraps one descriptor from open to close, retrying interrupted writes and keeping the errno of a
 * failure for the caller to ask for afterwards.
 */
#include "platform/zipctl/WrittenFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::zipctl {

// failure_ reads fd_, so fd_ must stay declared before it.
WrittenFile::WrittenFile(const std::filesystem::path& path)
    : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)), failure_(fd_ < 0 ? errno : 0) {}

WrittenFile::~WrittenFile() {
  if (fd_ >= 0) ::close(fd_);
}

// On failure, bytes already taken stay in the file; removing it is the caller's part.
bool WrittenFile::writeAt(uint64_t offset, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A regular file that takes nothing has no room left.
      failure_ = n < 0 ? errno : ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

bool WrittenFile::close() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) == 0) return true;
  failure_ = errno;
  return false;
}

}  // namespace platform::zipctl
