#pragma once
// Automation errors: what a member raises instead of returning (the
// exception a script host reports as "Run-time error <n>"). Members raise
// them by throwing AutomationError; the late-bound entry points catch them
// and hand the caller an ErrorInfo, so no exception crosses to a caller that
// did not ask for one. Numbers and texts are the run-time errors of
// platform/errors.
#include <cstdint>
#include <string>

#include "platform/errors/RunTimeError.h"

namespace platform::automation {

// The numbers a late-bound caller sees (errors::kOverflow, kTypeMismatch,
// kCannotCreateObject, kMemberNotFound, kAutomationError, ...).
namespace errors = platform::errors;

// What a late-bound call hands back instead of raising.
using ErrorInfo = platform::errors::RunTimeError;

class AutomationError : public platform::errors::RunTimeException {
 public:
  // With the standard text of the number.
  explicit AutomationError(int32_t number);
  AutomationError(int32_t number, const std::string& description);
  ~AutomationError() override;

  ErrorInfo info() const { return error(); }
};

}  // namespace platform::automation
