#pragma once
// Reads of a file made on a thread of their own, one at a time: a read is
// asked for, runs (with a first look at the bytes read) while the asker
// decodes what it has, and its outcome is then taken. The thread is started
// by the first read asked for and lives as long as the object; where none
// can be started, the read is made when it is asked for.
#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

namespace logscope {

// One read(2) of at most `size` bytes of `fd` into `into`, tried again when
// a signal interrupts it: the bytes read, 0 at the end of the file, -1 when
// the read fails.
ssize_t readSome(int fd, char* into, size_t size);

class ReadAhead {
 public:
  ReadAhead() = default;
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;
  // Waits for a read in flight: it writes into memory of the asker's.
  ~ReadAhead();
  // Starts readSome(fd, into, size), followed on the reader's thread by
  // `then` with the count of bytes read when there are any. The read asked
  // for before must have been taken; `into`, and what `then` writes, is the
  // reader's until this one is.
  void ask(int fd, char* into, size_t size, std::function<void(size_t)> then);
  // True from ask to take.
  bool asked() const { return asked_; }
  // Waits for the read asked for and gives its outcome, as readSome.
  ssize_t take();

 private:
  void run();
  // Makes the read asked for, under the lock, which it lets go meanwhile.
  void serve(std::unique_lock<std::mutex>& lock);

  bool asked_ = false;  // only the asker's side
  std::mutex mutex_;
  std::condition_variable changed_;
  // Under mutex_: the read asked for, until `done`, and its outcome.
  bool pending_ = false, done_ = false, stop_ = false;
  int fd_ = -1;
  char* into_ = nullptr;
  size_t size_ = 0;
  std::function<void(size_t)> then_;
  ssize_t outcome_ = 0;
  std::thread thread_;
};

}  // namespace logscope
