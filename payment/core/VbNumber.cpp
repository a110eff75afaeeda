#include "payment/core/VbNumber.h"

#include <charconv>
#include <cmath>

#include "payment/core/AmountFormat.h"

namespace lumo {

std::optional<double> numericText(const std::string& text, const std::string& decimalPoint) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  std::string t = text.substr(first, text.find_last_not_of(' ') - first + 1);
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (decimalPoint != ".") {
    if (t.find('.') != std::string::npos) return std::nullopt;
    if (const auto at = t.find(decimalPoint); at != std::string::npos) t.replace(at, decimalPoint.size(), ".");
  }
  double value = 0;
  const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || error != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool IsNumeric(const std::string& text) { return numericText(text, localeSeparators().decimalPoint).has_value(); }

std::optional<std::int32_t> CLng(const std::string& text) {
  const auto value = numericText(text, localeSeparators().decimalPoint);
  if (!value) return std::nullopt;
  const double rounded = std::nearbyint(*value);
  if (rounded < INT32_MIN || rounded > INT32_MAX) return std::nullopt;
  return std::int32_t(rounded);
}

}  // namespace lumo
