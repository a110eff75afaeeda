/*
 * Cuts values out of parameter lines and turns them into numbers. The strict conversions report
 * bad text as an error, the lenient ones yield a number anyway, and both read with the same number
 * syntax.
 */
#include "printtools/core/ValueRules.h"

#include <limits>

#include "platform/basic/Conversions.h"

namespace printtools {

namespace basic = platform::basic;
namespace errors = platform::errors;
using platform::errors::runTimeError;

namespace {

// The parameter files hold plain decimals: no exponent, no blank inside.
constexpr basic::NumberSyntax kValueSyntax{" \t", false, ""};

}  // namespace

std::string field(std::string_view line, size_t column, size_t count) {
  // Without this test, column 0 would wrap round in column - 1, and a start beyond the end would
  // make substr throw.
  if (column == 0 || line.size() < column) return {};
  return std::string(line.substr(column - 1, count));
}

double leadingNumber(std::string_view text) { return basic::Val(text, kValueSyntax); }

int saturatedWhole(double value) {
  if (const auto whole = basic::rounded<int>(value)) return *whole;
  return value > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

bool wholeNumber(std::string_view text, int& value, RunTimeError& error) {
  const auto number = basic::strictVal(text, kValueSyntax);
  if (!number) {
    error = runTimeError(errors::kTypeMismatch);
    return false;
  }
  const auto whole = basic::rounded<int>(*number);
  if (!whole) {
    error = runTimeError(errors::kOverflow);
    return false;
  }
  value = *whole;
  return true;
}

bool tail(std::string_view line, size_t column, int& value, RunTimeError& error) {
  // For column 3, a line of two characters passes and leaves an empty text, error 13; a line of
  // one character is error 5.
  if (line.size() + 1 < column) {
    error = runTimeError(errors::kInvalidCall);
    return false;
  }
  return wholeNumber(line.substr(std::min(line.size(), column - 1)), value, error);
}

char last(std::string_view line) { return line.empty() ? '\0' : line.back(); }

}  // namespace printtools
