#pragma once
// One file descriptor opened for input and output at the same time from two
// threads (the serial port: the receive thread reads while the caller's thread
// writes). Descriptors are non-blocking; a write that cannot complete at once
// is waited for with poll. Failures keep the file's last-error code.
#include <cstddef>
#include <cstdint>
#include <string>

namespace handlink {

class _COverlappedFile {
 public:
  // Open flags.
  static constexpr uint16_t kWriteThrough = 0x01;
  static constexpr uint16_t kAppend = 0x02;
  static constexpr uint16_t kReadOnly = 0x04;
  static constexpr uint16_t kWriteOnly = 0x08;
  static constexpr uint16_t kTruncate = 0x10;
  static constexpr uint16_t kShareRead = 0x20;
  static constexpr uint16_t kShareWrite = 0x40;
  static constexpr uint16_t kOpenAlways = 0x80;

  // Last-error codes.
  static constexpr int16_t kNoArgument = -2;
  static constexpr int16_t kZeroLength = -3;
  static constexpr int16_t kNotFound = 402;
  static constexpr int16_t kIoFailed = 405;
  static constexpr int16_t kCloseFailed = 409;
  static constexpr int16_t kAccessDenied = 410;
  static constexpr int16_t kOpenFailed = 411;
  static constexpr int16_t kSeekFailed = 412;
  static constexpr int16_t kNotOpen = 413;
  static constexpr int16_t kMoveFailed = 416;

  // Seek methods.
  static constexpr uint32_t kFromBegin = 0;
  static constexpr uint32_t kFromCurrent = 1;
  static constexpr uint32_t kFromEnd = 2;

  _COverlappedFile() = default;
  ~_COverlappedFile();
  _COverlappedFile(const _COverlappedFile&) = delete;
  _COverlappedFile& operator=(const _COverlappedFile&) = delete;

  // Without a sharing flag the file is taken for exclusive use, so a second
  // open of a serial device fails as it does on Windows.
  bool FileOpen(const char* name, uint16_t flags);
  bool FileClose();
  // Reads what is there, up to *count bytes; end of file and "nothing yet"
  // are successes with *count 0.
  bool FileRead(void* buffer, size_t* count);
  // True only when every byte was written.
  bool FileWrite(const void* buffer, size_t length);
  // Moves the position for reading and writing alike, `distance` bytes from
  // the start, the current position or the end (`method`).
  bool FileSeek(int32_t distance, uint32_t method);
  bool FileHandle(int* handle);
  bool FileIsOpen() const { return fd_ >= 0; }

  int16_t LastError() const { return lastError_; }
  const std::string& Name() const { return name_; }

 private:
  int16_t lastError_ = 0;
  int fd_ = -1;
  std::string name_;
};

}  // namespace handlink
