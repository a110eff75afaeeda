/*
 * Turns a typed amount into a count of the currency's smallest units. The text is read from left
 * to right: whole digits add up to a number, decimals are kept as text, and the format's factor
 * joins the two at the end. Text that does not fit the format gives an empty result.
 */
#include "standins/pos/core/AmountText.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/basic/Trimmed.h"

namespace standins::pos {

namespace {

// What the C library counts as white space.
std::string_view trimmed(std::string_view text) { return platform::basic::trimmed(text, " \t\n\v\f\r"); }

bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::optional<std::int32_t> parseAmount(std::string_view text, const AmountFormat& format) {
  text = trimmed(text);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);

  std::int64_t whole = 0;
  std::string fraction;
  bool digits = false, inFraction = false;
  while (!text.empty()) {
    if (!format.decimalSign.empty() && text.starts_with(format.decimalSign) && !inFraction) {
      inFraction = true;
      text.remove_prefix(format.decimalSign.size());
    } else if (!format.groupSign.empty() && text.starts_with(format.groupSign) && !inFraction && digits) {
      // A group is three digits: "12,50" is no amount where "," groups.
      text.remove_prefix(format.groupSign.size());
      // Looks at up to four characters: three must be digits and a fourth must not be, so
      // "1.234,50" passes and "1.2345" is refused. Nothing is consumed here; the loop reads the
      // digits next.
      const auto group = text.substr(0, 4);
      if (group.size() < 3 || !std::all_of(group.begin(), group.begin() + 3, isDigit) ||
          (group.size() == 4 && isDigit(group[3])))
        return std::nullopt;
    } else if (isDigit(text.front())) {
      digits = true;
      if (inFraction) {
        fraction += text.front();
      } else {
        whole = whole * 10 + (text.front() - '0');
        // Checked at each digit, so a long row of digits cannot overflow the 64-bit number.
        if (whole > INT32_MAX) return std::nullopt;
      }
      text.remove_prefix(1);
    } else {
      return std::nullopt;
    }
  }
  if (!digits || static_cast<int>(fraction.size()) > format.decimals) return std::nullopt;

  // The decimals scaled to the smallest unit: "5" of "12,5" is 50 cents.
  std::int64_t scale = 1;
  for (std::size_t i = 0; i < fraction.size(); ++i) scale *= 10;
  // Multiplying before dividing keeps the cents: 5 * 100 / 10 is 50. "12," leaves no decimals, and
  // std::stoll would throw on the empty text.
  const std::int64_t part = fraction.empty() ? 0 : std::stoll(fraction) * format.factor / scale;
  const std::int64_t value = whole * format.factor + part;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace standins::pos
