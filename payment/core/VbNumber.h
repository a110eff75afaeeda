#pragma once
// Numbers typed by the operator, read as the forms runtime read them in the
// process locale: IsNumeric (blanks around, a sign, the locale's decimal
// separator and an exponent allowed) and CLng (the nearest whole number,
// halves to even; nothing when it does not fit 32 bits).
#include <cstdint>
#include <optional>
#include <string>

namespace lumo {

std::optional<double> numericText(const std::string& text, const std::string& decimalPoint);
bool IsNumeric(const std::string& text);
std::optional<std::int32_t> CLng(const std::string& text);

}  // namespace lumo
