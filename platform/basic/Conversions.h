#pragma once
// The number conversions of Basic as the ported code relies on them:
// rounding a fraction to a whole number (CInt, CLng, CByte), the leading
// number of a text (Val) and a text that is wholly a number (IsNumeric).
// Each caller keeps its own range, its own blanks and its own error; only
// the reading and the rounding live here.
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace platform::basic {

// The nearest whole number, a half to the even one (2.5 gives 2, -0.5 gives
// -0): the default rounding of every conversion to a whole number.
double roundHalfEven(double value);

// The value rounded half to even when the result lies in [low, high]; none
// when it does not or the value is not finite. The bounds are whole numbers
// that a double holds exactly (up to 2^53 either way).
std::optional<std::int64_t> roundedWithin(double value, std::int64_t low, std::int64_t high);

// roundedWithin over the whole range of T, a type of at most 32 bits: CByte,
// CInt and CLng without their overflow error.
template <typename T>
std::optional<T> rounded(double value) {
  static_assert(std::numeric_limits<T>::is_integer && sizeof(T) <= 4);
  const auto whole = roundedWithin(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
  if (!whole) return std::nullopt;
  return static_cast<T>(*whole);
}

// How a caller's Val reads a number: an optional sign, digits, a "." and
// decimals, then an exponent opened by one of `exponentLetters` (none when
// it is empty) with an optional sign and digits. The characters of `blanks`
// are passed over before the number, and inside it too when `blanksInside`
// is set, as Basic's own Val does ("1 2" is 12).
struct NumberSyntax {
  std::string_view blanks;
  bool blanksInside = false;
  std::string_view exponentLetters;
};

// The leading number of a text, 0 when it starts with none; reading stops at
// the first character that cannot continue the number ("7F" gives 7). A
// number beyond a double's reach gives an infinity of its sign.
double Val(std::string_view text, const NumberSyntax& syntax);

// The whole text, the blanks around it aside, as one number of the syntax
// (no blank inside it); none for an empty text or anything else.
std::optional<double> strictVal(std::string_view text, const NumberSyntax& syntax);

// The whole text, the blanks around it aside, as IsNumeric and CDbl take it
// in the C locale: one "+" dropped, then a decimal number with an optional
// exponent, "inf" or "nan". None for an empty text, anything else or a number
// beyond a double's reach.
std::optional<double> numericValue(std::string_view text, std::string_view blanks);

}  // namespace platform::basic
