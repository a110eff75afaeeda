#pragma once
// Number reading the way the logs' writers and readers always did it (the
// Basic `Val` function): from the start of the text, blanks, tabs and line
// feeds are skipped wherever they stand, and reading stops at the first
// character that cannot continue the number. Nothing readable gives 0.
#include <cstdint>
#include <string_view>

#include "platform/basic/Conversions.h"

namespace logscope {

// A decimal number: optional sign, digits, a "." and decimals, an exponent
// ("E" or "D" with optional sign and digits). "7F" gives 7, "1 2" gives 12.
double Val(std::string_view text);

// A whole number written in one piece ("1500", "-3"), read where it stands:
// true, with Val's value, when the text holds one; false when it needs
// Val's general reading (blanks inside, a decimal point, an exponent, more
// than 17 digits) or holds no number.
bool ValWhole(std::string_view text, int64_t& value);

// A hexadecimal number (hex digits only, no prefix). Values past 2^32 - 1
// saturate there, which every caller treats as out of range.
uint64_t ValHex(std::string_view text);

// Rounding to a whole number, halves to the even number (2.5 gives 2).
using platform::basic::roundHalfEven;

}  // namespace logscope
