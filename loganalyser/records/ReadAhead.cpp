#include "loganalyser/records/ReadAhead.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace logscope {

ssize_t readSome(int fd, char* into, size_t size) {
  ssize_t n = 0;
  do {
    n = ::read(fd, into, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

ReadAhead::~ReadAhead() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_one();
  // The thread ends after the read in flight, if any; one asked for and
  // not yet begun is not made.
  thread_.join();
}

void ReadAhead::ask(int fd, char* into, size_t size, std::function<void(size_t)> then) {
  std::unique_lock lock(mutex_);
  fd_ = fd;
  into_ = into;
  size_ = size;
  then_ = std::move(then);
  pending_ = true;
  done_ = false;
  asked_ = true;
  if (thread_.joinable()) {
    lock.unlock();
    changed_.notify_one();
    return;
  }
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // No thread to be had: the read is made here, as it would be without
    // one, and take() finds it done.
    serve(lock);
  }
}

ssize_t ReadAhead::take() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return done_; });
  done_ = false;
  asked_ = false;
  return outcome_;
}

void ReadAhead::serve(std::unique_lock<std::mutex>& lock) {
  pending_ = false;
  const int fd = fd_;
  char* const into = into_;
  const size_t size = size_;
  const std::function<void(size_t)> then = std::move(then_);
  lock.unlock();
  const ssize_t n = readSome(fd, into, size);
  if (n > 0) then(static_cast<size_t>(n));
  lock.lock();
  outcome_ = n;
  done_ = true;
}

void ReadAhead::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return pending_ || stop_; });
    if (stop_) return;
    serve(lock);
    changed_.notify_one();
  }
}

}  // namespace logscope
