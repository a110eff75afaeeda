/*
 * Cuts writes off at a byte limit: the in-memory device and stream compare what they hold with
 * their capacity, while the process limit leaves the cutting to the kernel.
 */
#include "testsupport/FailingFile.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace testsupport {

qint64 FailingDevice::writeData(const char* data, qint64 length) {
  // With capacity 10 and pos() 8, a write of 5 stores and returns 2; the next finds room 0 and
  // gets -1.
  const qint64 room = capacity_ - pos();
  if (room <= 0 && length > 0) {
    setErrorString(QString::fromLocal8Bit(std::strerror(ENOSPC)));
    return -1;
  }
  return QBuffer::writeData(data, std::min(length, room));
}

FailingStream::Buffer::int_type FailingStream::Buffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize FailingStream::Buffer::xsputn(const char* s, std::streamsize n) {
  const auto taken = std::min<std::streamsize>(n, std::streamsize(capacity - data.size()));
  data.append(s, std::size_t(taken));
  return taken;
}

void limitFileSize(QProcess& process, std::int64_t bytes) {
  process.setChildProcessModifier([bytes] { limitOwnFileSize(bytes); });
}

void limitOwnFileSize(std::int64_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  // Read first so that the hard limit goes back unchanged.
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = rlim_t(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
}

}  // namespace testsupport
