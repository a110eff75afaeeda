#pragma once
// A printer that goes away in the middle of a job, played by a FIFO (a bridge
// to a network printer whose connection drops): its reader takes the first
// `taken` bytes that the program writes and leaves, so that the program's
// next write finds no reader. The pipe holds one page, so any job longer
// than a page and `taken` meets it gone. What the program wrote into the
// pipe before the reader left stays there (a writer of our own keeps the pipe
// alive) and is read once the printer comes back. Map it as dosdevices/lpt<N>.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class LeavingPrinter {
 public:
  LeavingPrinter(std::filesystem::path fifo, size_t taken);
  ~LeavingPrinter();
  LeavingPrinter(const LeavingPrinter&) = delete;
  LeavingPrinter& operator=(const LeavingPrinter&) = delete;

  const std::filesystem::path& path() const { return fifo_; }

  // Whether the reader has taken its bytes and left.
  bool left() const { return left_; }
  // The printer is there again: a reader takes everything from now on.
  void comeBack();
  // Everything that reached the printer, once the program is done: what it
  // took before it left and, when it came back, all the rest. It reads no
  // more after that.
  std::string printed();

 private:
  void read(size_t limit);

  std::filesystem::path fifo_;
  int reader_ = -1;
  int keeper_ = -1;  // a writer of our own: the pipe and its bytes outlive the program's writer
  std::atomic<bool> left_{false}, stop_{false};
  std::mutex mutex_;
  std::string printed_;
  std::thread thread_;
};

}  // namespace testsupport
