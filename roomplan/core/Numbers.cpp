#include "roomplan/core/Numbers.h"

#include <charconv>
#include <cmath>

#include "platform/basic/Trimmed.h"

namespace roomplan {

namespace {
constexpr std::string_view kBlanks = " \t";
bool isBlank(char c) { return kBlanks.find(c) != std::string_view::npos; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<double> readNumber(std::string_view text, char decimalSign) {
  text = platform::basic::trimmed(text, kBlanks);
  std::string plain;
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) plain += text[i++];
  bool digits = false, decimal = false;
  for (; i < text.size(); ++i) {
    if (isDigit(text[i])) {
      plain += text[i];
      digits = true;
    } else if (text[i] == decimalSign && !decimal) {
      plain += '.';
      decimal = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  if (plain.front() == '+') plain.erase(0, 1);
  double value = 0;
  std::from_chars(plain.data(), plain.data() + plain.size(), value);
  return value;
}

long leadingWholeNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  long value = 0;
  for (; i < text.size() && isDigit(text[i]) && value < 100000000; ++i) value = value * 10 + (text[i] - '0');
  return value;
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
