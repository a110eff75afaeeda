// Writes a number of bytes to a file in blocks of 1000 and prints how many
// went in, the errno of the write that failed (0 when none did) and the
// run-time error a program reports for it.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/errors/RunTimeError.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const int fd = ::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 2;
  const long total = std::atol(argv[2]);
  const std::string block(1000, 'x');
  long written = 0;
  int failure = 0;
  while (written < total) {
    const ssize_t n = ::write(fd, block.data(), std::size_t(std::min<long>(1000, total - written)));
    if (n < 0) {
      failure = errno;
      break;
    }
    written += n;
  }
  ::close(fd);
  std::printf("%ld %d %d\n", written, failure, failure ? platform::errors::writeError(failure).number : 0);
  return 0;
}
