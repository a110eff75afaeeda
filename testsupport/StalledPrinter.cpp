/*
 * Plays a blocked printer with a FIFO, filling it with counted bytes that are later dropped from
 * what the program wrote.
 */
#include "testsupport/StalledPrinter.h"

#include <fcntl.h>
#include <unistd.h>

#include "testsupport/FifoEnds.h"

namespace testsupport {

StalledPrinter::StalledPrinter(std::filesystem::path fifo, Stall stall) : fifo_(std::move(fifo)) {
  makeFifo(fifo_);
  if (stall == Stall::NoReader) return;
  reader_ = openFifoEnd(fifo_, O_RDONLY);
  const int writer = openFifoEnd(fifo_, O_WRONLY);
  // Whole pages first, then single bytes, until the pipe has no room left.
  const std::string page(4096, 'x');
  // A page write can be refused while some room is left; single bytes then use up the rest.
  for (size_t size : {page.size(), size_t(1)})
    for (ssize_t n; (n = ::write(writer, page.data(), size)) > 0;) filling_ += size_t(n);
  ::close(writer);
}

StalledPrinter::~StalledPrinter() {
  if (reader_ >= 0) ::close(reader_);
}

void StalledPrinter::resume() {
  if (reader_ < 0) reader_ = openFifoEnd(fifo_, O_RDONLY);
  // Set first, or printed() would return without draining the pipe.
  resumed_ = true;
  printed();
}

std::string StalledPrinter::printed() {
  if (!resumed_) return printed_;
  char buffer[4096];
  for (ssize_t n; (n = ::read(reader_, buffer, sizeof buffer)) > 0;) {
    // Our own bytes come out first: with 100 of them left, a read of 150 drops 100 and keeps 50.
    const size_t own = std::min(filling_, size_t(n));
    filling_ -= own;
    printed_.append(buffer + own, size_t(n) - own);
  }
  return printed_;
}

}  // namespace testsupport
