#pragma once
// Numbers as the designer's text boxes hold them: read with the locale's
// decimal sign, written in their shortest form, and the rounding of a
// number to a whole one (halves to the even neighbour).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/basic/Conversions.h"

namespace roomplan {

// The blanks a text box's number may stand between.
inline constexpr platform::basic::NumberSyntax kBoxNumber{" \t", false, ""};

// A text that is wholly a number (blanks around it, a sign, digits, one
// decimal sign, the locale's); none for an empty text or one that is not a
// number.
std::optional<double> readNumber(std::string_view text, char decimalSign);

// Nearest whole number, a half to the even one.
using platform::basic::roundHalfEven;

// A single-precision value in its shortest form: "1245", "-10", "1245,5".
std::string singleText(double value, char decimalSign);

}  // namespace roomplan
