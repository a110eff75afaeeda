#pragma once
// A printer that takes no data, played by a FIFO: either nobody reads it
// (opening it for writing makes no progress) or its reader has stopped with
// the pipe full (writes make no progress), as a printer out of paper or a
// USB printer that blocks its writes. Map it as dosdevices/lpt<N>.
#include <filesystem>
#include <string>

namespace testsupport {

class StalledPrinter {
 public:
  enum class Stall { NoReader, Full };

  StalledPrinter(std::filesystem::path fifo, Stall stall);
  ~StalledPrinter();
  StalledPrinter(const StalledPrinter&) = delete;
  StalledPrinter& operator=(const StalledPrinter&) = delete;

  const std::filesystem::path& path() const { return fifo_; }

  // The printer takes data again: a reader opens when there is none, and
  // what filled the pipe is taken away.
  void resume();
  // What the program wrote since the printer resumed, read without waiting;
  // nothing is read before.
  std::string printed();

 private:
  std::filesystem::path fifo_;
  int reader_ = -1;
  bool resumed_ = false;
  size_t filling_ = 0;  // bytes of our own in the pipe, ahead of the program's
  std::string printed_;
};

}  // namespace testsupport
