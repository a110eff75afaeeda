/*
 * Opens a pseudo-terminal pair, holds both ends until destruction and collects what arrives at the
 * master side.
 */
#include "testsupport/PseudoTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>

namespace testsupport {

PseudoTerminal::PseudoTerminal() {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pseudo-terminal");
  slave_ = ptsname(master_);
  keepOpen_ = ::open(slave_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

PseudoTerminal::~PseudoTerminal() {
  if (keepOpen_ >= 0) ::close(keepOpen_);
  if (master_ >= 0) ::close(master_);
}

// May return more than `count`, as each pass takes up to 4096 bytes: asked for 3 with 10 waiting,
// it can return all 10.
std::string PseudoTerminal::read(size_t count, std::chrono::milliseconds quiet) {
  std::string got;
  while (got.size() < count) {
    pollfd p{master_, POLLIN, 0};
    // The quiet time starts afresh on each pass, so the whole call can last longer.
    if (poll(&p, 1, int(quiet.count())) <= 0) break;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, size_t(n));
  }
  return got;
}

}  // namespace testsupport
