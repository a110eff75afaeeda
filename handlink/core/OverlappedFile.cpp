/*
 * Wraps one non-blocking POSIX descriptor behind Windows-like open flags, seek methods and error
 * codes. FileOpen turns the flags into open options and takes a lock unless sharing is asked for;
 * the other methods refuse to work until it has succeeded. Reads return at once with whatever is
 * there, while writes wait in poll until all bytes are taken or the wait fails. The methods report
 * failure by returning false, with the reason in lastError_.
 */
#include "handlink/core/OverlappedFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

namespace handlink {

namespace {

// kTruncate alone needs an existing file and kOpenAlways alone keeps its contents; together they
// create or empty it. With neither, a missing file is an error.
int creationFlags(uint16_t flags) {
  const bool truncate = flags & _COverlappedFile::kTruncate;
  const bool always = flags & _COverlappedFile::kOpenAlways;
  if (truncate && always) return O_CREAT | O_TRUNC;
  if (truncate) return O_TRUNC;
  if (always) return O_CREAT;
  return 0;
}

int accessFlags(uint16_t flags) {
  // kWriteOnly wins when both flags are set; with neither the file opens for reading and writing,
  // as the serial port does with flags 0.
  if (flags & _COverlappedFile::kWriteOnly) return O_WRONLY;
  if (flags & _COverlappedFile::kReadOnly) return O_RDONLY;
  return O_RDWR;
}

// Limits a single wait, not the whole write: progress starts a new one.
constexpr int kWriteWaitMs = 5000;

}  // namespace

_COverlappedFile::~_COverlappedFile() {
  if (FileIsOpen()) FileClose();
}

bool _COverlappedFile::FileOpen(const char* name, uint16_t flags) {
  if (FileIsOpen() && !FileClose()) {
    lastError_ = kCloseFailed;
    return false;
  }
  if (!name || !*name) {
    lastError_ = kNoArgument;
    return false;
  }
  // O_NOCTTY keeps a serial device from becoming the process's controlling terminal, and O_CLOEXEC
  // keeps the descriptor from programs it starts.
  int osFlags = accessFlags(flags) | creationFlags(flags) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (flags & kWriteThrough) osFlags |= O_SYNC;
  const int fd = ::open(name, osFlags, 0644);
  if (fd < 0) {
    lastError_ = errno == ENOENT ? kNotFound : (errno == EACCES || errno == EBUSY) ? kAccessDenied : kOpenFailed;
    return false;
  }
  const bool shared = flags & (kShareRead | kShareWrite);
  if (!shared) {
    // No sharing: a second open of the same device or file fails, as it does
    // on Windows, through an exclusive advisory lock.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      lastError_ = kAccessDenied;
      return false;
    }
  }
  // The position moves to the end once, at opening; O_APPEND is not used, so a later FileSeek also
  // moves where writes land.
  if ((flags & kAppend) && ::lseek(fd, 0, SEEK_END) < 0) {
    ::close(fd);
    lastError_ = kSeekFailed;
    return false;
  }
  // The members are set only after every step has passed, so a failed open leaves the object
  // closed.
  fd_ = fd;
  name_ = name;
  return true;
}

bool _COverlappedFile::FileClose() {
  if (!FileIsOpen()) {
    lastError_ = kNotOpen;
    return false;
  }
  ::close(fd_);
  fd_ = -1;
  name_.clear();
  // Successful reads, writes and seeks leave an older code in place, so LastError means something
  // only right after a false.
  lastError_ = 0;
  return true;
}

bool _COverlappedFile::FileRead(void* buffer, size_t* count) {
  if (!buffer || !count) {
    lastError_ = kNoArgument;
    return false;
  }
  if (!FileIsOpen()) {
    *count = 0;
    lastError_ = kNotOpen;
    return false;
  }
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, *count);
    if (got >= 0) {
      *count = static_cast<size_t>(got);
      return true;
    }
    if (errno == EINTR) continue;
    // An empty line is no error; a caller can read until the count is 0 and then wait for more.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      *count = 0;
      return true;
    }
    *count = 0;
    lastError_ = kIoFailed;
    return false;
  }
}

bool _COverlappedFile::FileWrite(const void* buffer, size_t length) {
  if (!buffer) {
    lastError_ = kNoArgument;
    return false;
  }
  if (length == 0) {
    lastError_ = kZeroLength;
    return false;
  }
  if (!FileIsOpen()) {
    lastError_ = kNotOpen;
    return false;
  }
  const auto* bytes = static_cast<const unsigned char*>(buffer);
  size_t done = 0;
  while (done < length) {
    const ssize_t put = ::write(fd_, bytes + done, length - done);
    if (put > 0) {
      done += static_cast<size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The pending write: wait until the device takes more, but not for
      // ever on a line whose other end has stopped reading.
      pollfd waiting{fd_, POLLOUT, 0};
      if (::poll(&waiting, 1, kWriteWaitMs) > 0 && !(waiting.revents & (POLLERR | POLLNVAL))) continue;
    }
    // Bytes written before the failure have already gone out, and their number is not reported.
    lastError_ = kIoFailed;
    return false;
  }
  return true;
}

bool _COverlappedFile::FileSeek(int32_t distance, uint32_t method) {
  if (!FileIsOpen()) {
    lastError_ = kNotOpen;
    return false;
  }
  const int whence = method == kFromBegin     ? SEEK_SET
                     : method == kFromCurrent ? SEEK_CUR
                     : method == kFromEnd     ? SEEK_END
                                              : -1;
  // An unknown method stops at the first test, so the position stays where it was.
  if (whence < 0 || ::lseek(fd_, distance, whence) < 0) {
    lastError_ = kMoveFailed;
    return false;
  }
  return true;
}

// The descriptor is only lent: it stays owned by this object and is invalid after FileClose, so
// the caller must not close it.
bool _COverlappedFile::FileHandle(int* handle) {
  if (!handle) {
    lastError_ = kNoArgument;
    return false;
  }
  if (!FileIsOpen()) {
    lastError_ = kNotOpen;
    return false;
  }
  *handle = fd_;
  return true;
}

}  // namespace handlink
