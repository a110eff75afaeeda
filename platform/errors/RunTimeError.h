#pragma once
// Run-time errors as the programs and their callers see them: a number and
// the text shown after it ("Error 53", "Error 6 (Desbordamiento)"). One type
// serves both ways a failure travels: returned (a `bool` result with a
// RunTimeError filled in, as the files, ports, databases and printers do) and
// raised (RunTimeException, which automation members throw as
// AutomationError).
//
// The standard texts are those of the Spanish runtime the system runs on; a
// number without a standard text (a program's or a class's own) gets the
// runtime's text for an application-defined error. Errors of a device of its
// own (the database engine, the serial control) keep their tables beside the
// device and use this type for the pair.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform::errors {

inline constexpr int32_t kInvalidCall = 5;
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kSubscriptOutOfRange = 9;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kBadFileNumber = 52;
inline constexpr int32_t kFileNotFound = 53;
inline constexpr int32_t kFileAlreadyOpen = 55;
inline constexpr int32_t kDeviceIOError = 57;
inline constexpr int32_t kDiskFull = 61;
inline constexpr int32_t kInputPastEnd = 62;
inline constexpr int32_t kDeviceUnavailable = 68;
inline constexpr int32_t kPermissionDenied = 70;
inline constexpr int32_t kPathFileAccess = 75;
inline constexpr int32_t kPathNotFound = 76;
inline constexpr int32_t kInvalidUseOfNull = 94;
inline constexpr int32_t kObjectRequired = 424;
inline constexpr int32_t kCannotCreateObject = 429;
inline constexpr int32_t kMemberNotFound = 438;
inline constexpr int32_t kAutomationError = 440;  // any other failure of an automation member
inline constexpr int32_t kArgumentNotOptional = 449;
inline constexpr int32_t kWrongArgumentCount = 450;
inline constexpr int32_t kPrinterError = 482;

struct RunTimeError {
  int32_t number = 0;       // 0: no error
  std::string description;  // the text shown after the number
  explicit operator bool() const { return number != 0; }
  bool operator==(const RunTimeError&) const = default;
};

// The standard text of a number.
std::string describe(int32_t number);

// The error of a number with its standard text.
RunTimeError runTimeError(int32_t number);

// A file, port or device that could not be opened: what is not there is 53
// ("not found"); what is there but refuses us (a printer switched off, out of
// paper, busy, read-only, a folder) is 75.
RunTimeError openError(int errnum);

// A write that failed on an open file, port or device: 61 when the disk is
// full (ENOSPC, and EFBIG past the largest file allowed), else 75.
RunTimeError writeError(int errnum);

// A drive or its medium that failed, told by its cause: full (61), refusing
// to be written (read-only, write-protected, no permission: 70), a folder
// that is not there (76), a device that is not there (68), an input/output
// error (57); anything else is 75.
RunTimeError mediumError(int errnum);

// A run-time error raised instead of returned; `what()` is its description.
class RunTimeException : public std::runtime_error {
 public:
  explicit RunTimeException(RunTimeError error);
  ~RunTimeException() override;

  const RunTimeError& error() const { return error_; }
  int32_t number() const { return error_.number; }

 private:
  RunTimeError error_;
};

}  // namespace platform::errors
