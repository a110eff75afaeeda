#pragma once
// The amount a person types at the till, in the currency's units as the
// regional settings write them ("12,50" in Spain), turned into the smallest
// units the payment library takes: whole units times `factor` (the class's
// AmountFactor) plus at most `decimals` (ShowDecimals) decimal digits.
// Blanks around the text and group separators between groups of three
// digits are allowed; anything
// else, too many decimals or a value beyond the 32-bit range is refused.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace standins::pos {

struct AmountFormat {
  std::string decimalSign = ",";
  std::string groupSign = ".";
  int decimals = 2;
  std::int32_t factor = 100;
};

std::optional<std::int32_t> parseAmount(std::string_view text, const AmountFormat& format);

}  // namespace standins::pos
