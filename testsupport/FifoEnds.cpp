/*
 * Wraps the making and opening of named pipes so that a failed call becomes an exception with the
 * path and the errno text.
 */
#include "testsupport/FifoEnds.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace testsupport {

void makeFifo(const std::filesystem::path& path) {
  if (::mkfifo(path.c_str(), 0600) != 0)
    throw std::runtime_error("cannot make " + path.string() + ": " + std::strerror(errno));
}

int openFifoEnd(const std::filesystem::path& path, int flags) {
  // Without O_NONBLOCK the open would wait for the other end; with it, a write end that has no
  // reader fails at once and throws.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
  return fd;
}

}  // namespace testsupport
