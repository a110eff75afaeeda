#include "printtools/core/ValueRules.h"

#include <cmath>
#include <limits>

namespace printtools {

namespace errors = platform::errors;
using platform::errors::runTimeError;

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number at the start of `text` (sign, digits, decimal part); how many
// characters it took, 0 when there were no digits.
size_t scanNumber(std::string_view text, double& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double number = 0;
  bool digits = false;
  for (; i < text.size() && isDigit(text[i]); ++i, digits = true) number = number * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    size_t j = i + 1;
    double scale = 0.1;
    for (; j < text.size() && isDigit(text[j]); ++j, scale /= 10, digits = true) number += (text[j] - '0') * scale;
    if (digits) i = j;
  }
  value = negative ? -number : number;
  return digits ? i : 0;
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string field(std::string_view line, size_t column, size_t count) {
  if (column == 0 || line.size() < column) return {};
  return std::string(line.substr(column - 1, count));
}

double leadingNumber(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  double value = 0;
  return scanNumber(text, value) ? value : 0;
}

int roundHalfEven(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded >= std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  if (rounded > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return int(rounded);
}

bool wholeNumber(std::string_view text, int& value, RunTimeError& error) {
  text = trimBlanks(text);
  double number = 0;
  if (text.empty() || scanNumber(text, number) != text.size()) {
    error = runTimeError(errors::kTypeMismatch);
    return false;
  }
  const double rounded = std::nearbyint(number);
  if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max()) {
    error = runTimeError(errors::kOverflow);
    return false;
  }
  value = int(rounded);
  return true;
}

bool tail(std::string_view line, size_t column, int& value, RunTimeError& error) {
  if (line.size() + 1 < column) {
    error = runTimeError(errors::kInvalidCall);
    return false;
  }
  return wholeNumber(line.substr(std::min(line.size(), column - 1)), value, error);
}

char last(std::string_view line) { return line.empty() ? '\0' : line.back(); }

}  // namespace printtools
