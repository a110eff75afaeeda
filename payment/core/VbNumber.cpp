/*
 * Turns typed text into numbers by changing the locale's decimal separator to a point before
 * parsing. IsNumeric and CLng both go through numericText, so they read a text alike.
 */
#include "payment/core/VbNumber.h"

#include <cmath>

#include "payment/core/AmountFormat.h"
#include "platform/basic/Conversions.h"

namespace lumo {

namespace basic = platform::basic;

std::optional<double> numericText(const std::string& text, const std::string& decimalPoint) {
  std::string t = text;
  if (decimalPoint != ".") {
    // With a decimal comma, "1,5" becomes "1.5" below, while a typed "1.5" is refused here: let
    // through, it would look the same as "1,5".
    if (t.find('.') != std::string::npos) return std::nullopt;
    if (const auto at = t.find(decimalPoint); at != std::string::npos) t.replace(at, decimalPoint.size(), ".");
  }
  const auto value = basic::numericValue(t, " ");
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return value;
}

bool IsNumeric(const std::string& text) { return numericText(text, localeSeparators().decimalPoint).has_value(); }

std::optional<std::int32_t> CLng(const std::string& text) {
  const auto value = numericText(text, localeSeparators().decimalPoint);
  if (!value) return std::nullopt;
  return basic::rounded<std::int32_t>(*value);
}

}  // namespace lumo
