/*
 * Narrows a view to what lies between its outer blanks; the result shares the caller's characters.
 */
#include "platform/basic/Trimmed.h"

namespace platform::basic {

std::string_view trimmed(std::string_view text, std::string_view blanks) {
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace platform::basic
