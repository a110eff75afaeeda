/*
 * Keeps a text of at most 0xFFFE bytes and searches, parses and shortens it. Both Assign forms
 * hold to that limit and RemoveAll can only make the text shorter, so a found index or a length
 * fits in 16 bits and never equals the 0xFFFF marker.
 */
#include "handlink/core/ApString.h"

#include <cstring>

namespace handlink {

void ApString::Assign(const char* text) {
  text_ = text ? std::string(text, std::min<size_t>(std::strlen(text), 0xFFFE)) : std::string();
}

void ApString::Assign(const char* text, uint16_t length) {
  if (length == kOwnLength || !text)
    Assign(text);
  else
    text_.assign(text, length);
}

uint16_t ApString::Find(const char* pattern, uint16_t start) const {
  const std::string_view wanted = pattern ? pattern : "";
  if (start > text_.size()) return kNotFound;
  const size_t at = text_.find(wanted, start);
  return at == std::string::npos ? kNotFound : static_cast<uint16_t>(at);
}

uint32_t ApString::ParseDecimal(uint16_t position, uint8_t* digitCount) const {
  if (position >= text_.size()) return 0;
  uint32_t value = 0;
  size_t at = position;
  // Stops at the first byte that is not a digit: "12,50" from position 3 gives 50 with a count of
  // 2.
  while (at < text_.size() && text_[at] >= '0' && text_[at] <= '9')
    value = value * 10 + static_cast<uint32_t>(text_[at++] - '0');
  if (digitCount) *digitCount = static_cast<uint8_t>(at - position);
  return value;
}

void ApString::RemoveAll(const char* pattern) {
  if (!pattern || !*pattern) return;
  const std::string_view wanted = pattern;
  std::string rebuilt;
  size_t from = 0;
  // One pass over the old text; what closes up is not searched again, so removing "ab" from "aabb"
  // leaves "ab".
  for (size_t at = text_.find(wanted); at != std::string::npos; at = text_.find(wanted, from)) {
    rebuilt.append(text_, from, at - from);
    from = at + wanted.size();
  }
  rebuilt.append(text_, from, std::string::npos);
  text_ = std::move(rebuilt);
}

}  // namespace handlink
