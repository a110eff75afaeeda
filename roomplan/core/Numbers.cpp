#include "roomplan/core/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace roomplan {

std::optional<double> readNumber(std::string_view text, char decimalSign) {
  // Basic reads "." as the decimal sign; a "." of its own is no decimal
  // sign where the locale's is another.
  if (decimalSign != '.' && text.find('.') != std::string_view::npos) return std::nullopt;
  std::string plain(text);
  std::replace(plain.begin(), plain.end(), decimalSign, '.');
  return platform::basic::strictVal(plain, kBoxNumber);
}

std::string singleText(double value, char decimalSign) {
  const float single = float(value);
  char buffer[64];
  std::to_chars_result result;
  if (single == std::trunc(single) && std::fabs(single) < 1e15f)
    result = std::to_chars(buffer, buffer + sizeof buffer, double(single), std::chars_format::fixed, 0);
  else
    result = std::to_chars(buffer, buffer + sizeof buffer, single);
  std::string text(buffer, result.ptr);
  if (text == "-0") text = "0";
  for (char& c : text)
    if (c == '.') c = decimalSign;
  return text;
}

}  // namespace roomplan
