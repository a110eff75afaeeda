/*
 * Copies a file through raw descriptors, then opens both files again and compares them; either
 * step failing removes the target. Both steps read through readSome, which fills its buffer unless
 * the file ends, so equal files yield blocks of equal length.
 */
#include "platform/zipctl/WholeCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace platform::zipctl {

namespace {

constexpr size_t kChunk = 1 << 16;

class Fd {
 public:
  Fd(const char* path, int flags) : fd_(::open(path, flags | O_CLOEXEC, 0644)) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  explicit operator bool() const { return fd_ >= 0; }
  int get() const { return fd_; }
  // Closes it; false when the close reports a failed write.
  bool close() {
    // fd_ is cleared first, so the destructor does not close the same number again, which by then
    // may belong to another file.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Up to `size` bytes, fewer only at the end of the file; -1 on a failure.
ssize_t readSome(int fd, char* data, size_t size) {
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd, data + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// A write may take only part of the data: the loop goes on from the first byte not taken, and
// counts a write of nothing as a failure rather than spin.
bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool copied(const std::filesystem::path& from, const std::filesystem::path& to) {
  Fd in(from.c_str(), O_RDONLY);
  Fd out(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
  if (!in || !out) return false;
  std::array<char, kChunk> buffer;
  for (;;) {
    const ssize_t n = readSome(in.get(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (n == 0) break;
    if (!writeAll(out.get(), buffer.data(), static_cast<size_t>(n))) return false;
  }
  // EINVAL means that the target does not support syncing, which is no lost write; other errors,
  // such as EIO, fail the copy.
  const bool synced = ::fsync(out.get()) == 0 || errno == EINVAL;
  return out.close() && synced;
}

bool sameBytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  Fd first(a.c_str(), O_RDONLY);
  Fd second(b.c_str(), O_RDONLY);
  struct stat infoA {
  }, infoB{};
  if (!first || !second || ::fstat(first.get(), &infoA) != 0 || ::fstat(second.get(), &infoB) != 0 ||
      infoA.st_size != infoB.st_size)
    return false;
  std::array<char, kChunk> bytesA, bytesB;
  for (;;) {
    const ssize_t n = readSome(first.get(), bytesA.data(), bytesA.size());
    // A length other than n covers both a failed read (-1) and a file that changed size after
    // fstat.
    if (n < 0 || readSome(second.get(), bytesB.data(), bytesB.size()) != n) return false;
    if (n == 0) return true;
    if (std::memcmp(bytesA.data(), bytesB.data(), static_cast<size_t>(n)) != 0) return false;
  }
}

}  // namespace

// An earlier file at `to` is lost even when the copy fails, since it is emptied on opening or
// unlinked here.
bool copyWhole(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (copied(from, to) && sameBytes(from, to)) return true;
  ::unlink(to.c_str());
  return false;
}

}  // namespace platform::zipctl
