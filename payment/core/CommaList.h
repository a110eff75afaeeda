#pragma once
// Comma lists as the machine sends them ("1,2,5,10") and the checked
// conversions of their entries. A conversion that fails throws
// platform::automation::AutomationError: 13 (type mismatch) for an entry that
// is not a whole number, 6 (overflow) for one that does not fit.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

// Split at every comma; "" gives no entries.
std::vector<std::string> splitList(std::string_view list);
std::string joinList(const std::vector<std::string>& entries);

// A whole number with optional blanks around it and a sign; nothing otherwise.
std::optional<std::int64_t> wholeNumber(std::string_view text);

std::int16_t toInt16(std::string_view text);
std::int32_t toInt32(std::string_view text);
std::uint8_t toByte(std::string_view text);

// 32-bit sums and products that throw overflow instead of wrapping.
std::int32_t checkedInt32(std::int64_t value);
std::int16_t checkedInt16(std::int64_t value);

}  // namespace lumo
