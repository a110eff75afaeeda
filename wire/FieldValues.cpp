#include "wire/FieldValues.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace wire {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number (digits, point, exponent; no sign) at the
// start of `s`, 0 when there is none.
std::size_t numberLength(std::string_view s) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    if (j < s.size() && isDigit(s[j])) {
      while (j < s.size() && isDigit(s[j])) ++j;
      i = j;
    }
  }
  return i;
}

// Signed number at the start of `s`; `used` tells how many characters.
double signedNumber(std::string_view s, std::size_t& used) {
  used = 0;
  bool negative = false;
  std::size_t start = 0;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    start = 1;
  }
  const std::size_t length = numberLength(s.substr(start));
  if (length == 0) return 0;
  double value = 0;
  // from_chars ignores the process locale, which a decimal comma would break.
  const auto result = std::from_chars(s.data() + start, s.data() + start + length, value);
  if (result.ec != std::errc()) value = std::numeric_limits<double>::infinity();
  used = start + length;
  return negative ? -value : value;
}

template <typename T>
std::optional<T> rounded(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  const double r = std::nearbyint(value);  // default rounding: halves to even
  if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max())) return std::nullopt;
  return static_cast<T>(r);
}

template <typename T>
std::optional<T> strict(std::string_view field) {
  const auto value = parseNumber(field);
  if (!value) return std::nullopt;
  return rounded<T>(*value);
}

}  // namespace

std::string number(std::int64_t value) { return std::to_string(value); }

std::string flag(bool value) { return value ? "1" : "0"; }

double lenientNumber(std::string_view field) {
  std::string compact;
  for (char c : field)
    if (!isBlank(c)) compact += c;
  std::size_t used = 0;
  return signedNumber(compact, used);
}

std::optional<double> parseNumber(std::string_view field) {
  while (!field.empty() && isBlank(field.front())) field.remove_prefix(1);
  while (!field.empty() && isBlank(field.back())) field.remove_suffix(1);
  std::size_t used = 0;
  const double value = signedNumber(field, used);
  if (used == 0 || used != field.size()) return std::nullopt;
  return value;
}

std::optional<std::int32_t> toInt32(double value) { return rounded<std::int32_t>(value); }
std::optional<std::int16_t> toInt16(double value) { return rounded<std::int16_t>(value); }
std::optional<std::uint8_t> toByte(double value) { return rounded<std::uint8_t>(value); }

std::optional<std::int32_t> strictInt32(std::string_view field) { return strict<std::int32_t>(field); }
std::optional<std::int16_t> strictInt16(std::string_view field) { return strict<std::int16_t>(field); }
std::optional<std::uint8_t> strictByte(std::string_view field) { return strict<std::uint8_t>(field); }

}  // namespace wire
