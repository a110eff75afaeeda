#pragma once
// Files that fill up half-way, for the writers' "disk full" paths.
//
// In-process: FailingDevice is a QIODevice (over a QBuffer) and
// FailingStream a std::ostream that take the first `capacity` bytes and
// then refuse: the write that crosses the limit stores the bytes up to it
// and reports that shorter count; every write after it fails (QIODevice:
// -1 with errorString() the text of ENOSPC; std::ostream: badbit). What was
// taken stays readable (`data()`).
//
// A child program: `limitFileSize(process, bytes)` makes the files that the
// child started by `process` writes stop growing at `bytes` (RLIMIT_FSIZE,
// with SIGXFSZ ignored so that the child is not killed). The write that
// crosses the limit is cut short at it; the next write to that file fails
// with errno EFBIG ("File too large"), which the run-time error layer takes
// for a full disk (error 61). The limit is on the size of every file the
// child writes (a file already larger fails at once), not on a sum over
// files; standard output and pipes are not files and are not limited.
// `limitOwnFileSize(bytes)` puts the same limit on the calling process, for
// a test body forked with testsupport/ForkedChild: a medium that takes
// fewer bytes than its free space says.
#include <QBuffer>
#include <QProcess>

#include <cstdint>
#include <ostream>
#include <streambuf>
#include <string>

namespace testsupport {

class FailingDevice : public QBuffer {
 public:
  explicit FailingDevice(qint64 capacity) : capacity_(capacity) {}

 protected:
  qint64 writeData(const char* data, qint64 length) override;

 private:
  qint64 capacity_;
};

class FailingStream : public std::ostream {
 public:
  explicit FailingStream(std::size_t capacity) : std::ostream(&buffer_), buffer_(capacity) {}
  const std::string& data() const { return buffer_.data; }

 private:
  struct Buffer : std::streambuf {
    explicit Buffer(std::size_t capacity) : capacity(capacity) {}
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    std::size_t capacity;
    std::string data;
  } buffer_;
};

// Call before process.start().
void limitFileSize(QProcess& process, std::int64_t bytes);

// Async-signal-safe, so a child between fork and exec may call it too.
void limitOwnFileSize(std::int64_t bytes);

}  // namespace testsupport
