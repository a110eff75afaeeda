#include "platform/automation/AutomationError.h"

namespace platform::automation {

std::string standardErrorText(int32_t number) {
  switch (number) {
    case errors::kOverflow:
      return "Overflow";
    case errors::kSubscriptOutOfRange:
      return "Subscript out of range";
    case errors::kTypeMismatch:
      return "Type mismatch";
    case errors::kCannotCreateObject:
      return "ActiveX component can't create object";
    case errors::kAutomationError:
      return "Automation error";
    case errors::kMemberNotFound:
      return "Object doesn't support this property or method";
    case errors::kArgumentNotOptional:
      return "Argument not optional";
    case errors::kWrongArgumentCount:
      return "Wrong number of arguments or invalid property assignment";
    default:
      return {};
  }
}

AutomationError::AutomationError(int32_t number) : AutomationError(number, standardErrorText(number)) {}

AutomationError::AutomationError(int32_t number, const std::string& description)
    : std::runtime_error(description), number_(number) {}

}  // namespace platform::automation
