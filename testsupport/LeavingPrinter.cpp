/*
 * Plays the printer with a thread that reads a FIFO up to a limit, closes its end and marks itself
 * as gone; a second thread without a limit may follow it. `stop_` ends whichever thread is
 * running, and the other methods join it before they touch `reader_`, which has no lock.
 */
#include "testsupport/LeavingPrinter.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "testsupport/FifoEnds.h"

namespace testsupport {

namespace {

constexpr size_t kOnePage = 4096;
constexpr int kPollMs = 10;  // how soon the reader sees that the test is over

}  // namespace

LeavingPrinter::LeavingPrinter(std::filesystem::path fifo, size_t taken) : fifo_(std::move(fifo)) {
  makeFifo(fifo_);
  reader_ = openFifoEnd(fifo_, O_RDONLY);
  if (::fcntl(reader_, F_SETPIPE_SZ, int(kOnePage)) < 0)
    throw std::runtime_error(std::string("cannot make the pipe one page: ") + std::strerror(errno));
  // Opened after the reader, since a FIFO's writing end does not open at once without one.
  keeper_ = openFifoEnd(fifo_, O_WRONLY);
  thread_ = std::thread([this, taken] {
    read(taken);
    ::close(reader_);
    reader_ = -1;
    left_ = true;
  });
}

LeavingPrinter::~LeavingPrinter() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (reader_ >= 0) ::close(reader_);
  ::close(keeper_);
}

void LeavingPrinter::read(size_t limit) {
  for (;;) {
    size_t want = kOnePage;
    {
      const std::lock_guard lock(mutex_);
      if (printed_.size() >= limit) return;
      // Keeps bytes past the limit in the pipe: with a limit of 5000 and 4096 bytes taken, the
      // next read asks for 904.
      want = std::min(want, limit - printed_.size());
    }
    pollfd p{reader_, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) {
      // Looked at when no bytes are waiting, so a stopped reader first takes what is there.
      if (stop_) return;
      continue;
    }
    char buffer[kOnePage];
    const ssize_t n = ::read(reader_, buffer, want);
    if (n <= 0) continue;
    const std::lock_guard lock(mutex_);
    printed_.append(buffer, size_t(n));
  }
}

void LeavingPrinter::comeBack() {
  stop_ = true;
  thread_.join();
  // Cleared after the join; earlier, the old thread could miss it and run on.
  stop_ = false;
  if (reader_ < 0) reader_ = openFifoEnd(fifo_, O_RDONLY);
  thread_ = std::thread([this] { read(std::string::npos); });
}

std::string LeavingPrinter::printed() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (left_ && reader_ >= 0) {
    char buffer[kOnePage];
    for (ssize_t n; (n = ::read(reader_, buffer, sizeof buffer)) > 0;) printed_.append(buffer, size_t(n));
  }
  return printed_;
}

}  // namespace testsupport
