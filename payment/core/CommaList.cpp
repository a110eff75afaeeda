/*
 * Splits and joins comma lists and turns their entries into integers of a fixed width. Text goes
 * through wholeNumber into 64 bits first, and only then through checked, which narrows it or
 * throws; the checkedInt functions enter at that second step with sums already worked out in 64
 * bits.
 */
#include "payment/core/CommaList.h"

#include <charconv>
#include <limits>

#include "platform/automation/AutomationError.h"
#include "platform/basic/Trimmed.h"

namespace lumo {

namespace automation = platform::automation;

std::vector<std::string> splitList(std::string_view list) {
  std::vector<std::string> entries;
  if (list.empty()) return entries;
  // Leaves only when no further comma is found, so empty entries are kept: "1,,2" gives three and
  // "1," gives two.
  for (std::size_t start = 0;;) {
    const std::size_t comma = list.find(',', start);
    entries.emplace_back(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return entries;
    start = comma + 1;
  }
}

std::string joinList(const std::vector<std::string>& entries) {
  std::string out;
  for (std::size_t i = 0; i < entries.size(); ++i) out += (i ? "," : "") + entries[i];
  return out;
}

std::optional<std::int64_t> wholeNumber(std::string_view text) {
  text = platform::basic::trimmed(text, " ");
  // from_chars takes a leading minus but refuses a plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The parse must reach the end of the text, otherwise "12a" would pass as 12.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

namespace {

template <typename T>
T checked(std::int64_t value) {
  // Compared in 64 bits before the cast: for a Byte, 300 and -1 both throw instead of wrapping.
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
    throw automation::AutomationError(automation::errors::kOverflow);
  return static_cast<T>(value);
}

template <typename T>
T convert(std::string_view text) {
  const auto value = wholeNumber(text);
  if (!value) throw automation::AutomationError(automation::errors::kTypeMismatch);
  return checked<T>(*value);
}

}  // namespace

std::int16_t toInt16(std::string_view text) { return convert<std::int16_t>(text); }
std::int32_t toInt32(std::string_view text) { return convert<std::int32_t>(text); }
std::uint8_t toByte(std::string_view text) { return convert<std::uint8_t>(text); }
std::int32_t checkedInt32(std::int64_t value) { return checked<std::int32_t>(value); }
std::int16_t checkedInt16(std::int64_t value) { return checked<std::int16_t>(value); }

}  // namespace lumo
