/*
 * Builds automation errors from a number alone, taking its text from the errors table, or from
 * number and text.
 */
#include "platform/automation/AutomationError.h"

namespace platform::automation {

AutomationError::AutomationError(int32_t number) : RunTimeException(errors::runTimeError(number)) {}

AutomationError::AutomationError(int32_t number, const std::string& description)
    : RunTimeException({number, description}) {}

AutomationError::~AutomationError() = default;

}  // namespace platform::automation
