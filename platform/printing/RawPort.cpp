#include "platform/printing/RawPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/winpath/WinPath.h"

namespace platform::printing {

namespace errors = platform::errors;
using platform::errors::runTimeError;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kStall = std::chrono::milliseconds(kStallMs);
constexpr auto kReaderPoll = std::chrono::milliseconds(20);

RunTimeError stalled() {
  RunTimeError error = runTimeError(errors::kPathFileAccess);
  error.description += " (la impresora no toma datos)";
  return error;
}

bool isFifo(const char* path) {
  struct stat info {};
  return ::stat(path, &info) == 0 && S_ISFIFO(info.st_mode);
}

}  // namespace

RawPort::~RawPort() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawPort::open(std::string_view portText, RunTimeError& error) {
  if (fd_ >= 0) {
    error = runTimeError(errors::kFileAlreadyOpen);
    return false;
  }
  const auto resolved = platform::winpath::resolve(portText);
  if (resolved.badName) {
    error = runTimeError(errors::kBadFileNumber);  // the name itself may not be fit to show
    return false;
  }
  if (!resolved) {
    error = runTimeError(errors::kFileNotFound);
    error.description += " (" + resolved.error + ")";
    return false;
  }
  // A device whose target is missing is a printer that is not there; a file
  // of its own would swallow the ticket. Opening never waits: a pipe whose
  // reader has not come within the time-out is a printer taking no data.
  const char* path = resolved.path->c_str();
  const int flags = O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK | (resolved.device ? 0 : O_CREAT);
  const auto deadline = Clock::now() + kStall;
  for (;;) {
    fd_ = ::open(path, flags, 0666);
    if (fd_ >= 0) break;
    const int failure = errno;
    const bool noReader = failure == ENXIO && isFifo(path);
    if (noReader && Clock::now() < deadline) {
      std::this_thread::sleep_for(kReaderPoll);
      continue;
    }
    error = noReader ? stalled() : platform::errors::openError(failure);
    return false;
  }
  struct stat info {};
  device_ = ::fstat(fd_, &info) == 0 && S_ISCHR(info.st_mode);
  return true;
}

bool RawPort::write(std::string_view bytes, RunTimeError& error, size_t* taken) {
  size_t ignored = 0;
  size_t& went = taken ? *taken : ignored;
  went = 0;
  if (fd_ < 0) {
    error = runTimeError(errors::kBadFileNumber);
    return false;
  }
  auto progress = Clock::now();
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(size_t(written));
      went += size_t(written);
      progress = Clock::now();
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      error = device_ ? runTimeError(errors::kPathFileAccess) : platform::errors::writeError(errno);
      return false;
    }
    // The printer takes nothing for now: wait until it does, or until it has
    // taken nothing for the time-out.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(progress + kStall - Clock::now());
    pollfd port{fd_, POLLOUT, 0};
    if (left.count() <= 0 || ::poll(&port, 1, int(left.count())) == 0) {
      error = stalled();
      return false;
    }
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
