#pragma once
// An amount of cents as the windows show it: `decimals` 0 gives the whole
// units, truncated ("#,##0"); 1 and 2 that many decimals, anything else three
// ("#,##0.000"), each rounded half to even. Thousands are always grouped.
// Any 64-bit amount is taken, so totals summed past 32 bits show whole.
#include <cstdint>
#include <string>

namespace lumo {

struct NumberSeparators {
  std::string decimalPoint = ",";
  std::string groupSeparator = ".";
};

// The separators of the process locale.
NumberSeparators localeSeparators();

// Throws AutomationError 11 (division by zero) for a multiplier of 0.
std::string formatAmount(std::int64_t cents, std::int32_t multiplier, std::int32_t decimals,
                         const NumberSeparators& separators);

}  // namespace lumo
