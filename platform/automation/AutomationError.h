#pragma once
// Automation errors: what a member raises instead of returning (the
// exception a script host reports as "Run-time error <n>"). Members raise
// them by throwing AutomationError; the late-bound entry points catch them
// and hand the caller an ErrorInfo, so no exception crosses to a caller that
// did not ask for one.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform::automation {

// The run-time error numbers a late-bound caller sees, with the texts the
// English Windows gives them.
namespace errors {
inline constexpr int32_t kOverflow = 6;               // "Overflow"
inline constexpr int32_t kSubscriptOutOfRange = 9;    // "Subscript out of range"
inline constexpr int32_t kTypeMismatch = 13;          // "Type mismatch"
inline constexpr int32_t kCannotCreateObject = 429;   // "ActiveX component can't create object"
inline constexpr int32_t kMemberNotFound = 438;       // "Object doesn't support this property or method"
inline constexpr int32_t kAutomationError = 440;      // "Automation error": any other failure of a member
inline constexpr int32_t kArgumentNotOptional = 449;  // "Argument not optional"
inline constexpr int32_t kWrongArgumentCount = 450;   // "Wrong number of arguments or invalid property assignment"
}  // namespace errors

// The standard text of an error number (empty for a number of a class's own).
std::string standardErrorText(int32_t number);

struct ErrorInfo {
  int32_t number = 0;  // 0 = no error
  std::string description;
  explicit operator bool() const { return number != 0; }
};

class AutomationError : public std::runtime_error {
 public:
  // With the standard text of the number.
  explicit AutomationError(int32_t number);
  AutomationError(int32_t number, const std::string& description);

  int32_t number() const { return number_; }
  ErrorInfo info() const { return {number_, what()}; }

 private:
  int32_t number_;
};

}  // namespace platform::automation
