/*
 * Leaves range and type checks to the platform's Variant conversions, which raise the automation
 * errors; only the check for a missing field is made here.
 */
#include "cashclient/core/ReplyConversions.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/Variant.h"
#include "platform/basic/Trimmed.h"

namespace tw {

namespace automation = platform::automation;

std::uint8_t byteOutput(std::int32_t value) { return automation::Variant(value).toByte(); }

// The result refers into fields, so it is valid only while that vector is left unchanged.
const std::string& textField(const std::vector<std::string>& fields, std::size_t index) {
  if (index >= fields.size()) throw automation::AutomationError(automation::errors::kSubscriptOutOfRange);
  return fields[index];
}

std::int32_t longField(const std::vector<std::string>& fields, std::size_t index) {
  return automation::Variant(textField(fields, index)).toLong();
}

std::string trimSpaces(std::string_view text) { return std::string(platform::basic::trimmed(text, " ")); }

}  // namespace tw
