/*
 * Turns a signed amount and its divisor into display text. formatAmount divides the magnitudes
 * into whole units and a rest, scales and rounds the rest to the wanted decimals, and puts the
 * sign back last. The separators are passed in, so the process locale matters only when the caller
 * takes them from localeSeparators.
 */
#include "payment/core/AmountFormat.h"

#include <QLocale>

#include "platform/automation/AutomationError.h"

namespace lumo {

NumberSeparators localeSeparators() {
  const QLocale locale;
  return {locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString()};
}

namespace {

constexpr std::int32_t kDivisionByZero = 11;

std::string grouped(std::uint64_t units, const std::string& separator) {
  std::string digits = std::to_string(units);
  // Works from the right, so an insertion does not shift the positions still to come: 1234567 is
  // split at 4, then at 1.
  for (std::ptrdiff_t pos = std::ptrdiff_t(digits.size()) - 3; pos > 0; pos -= 3)
    digits.insert(std::size_t(pos), separator);
  return digits;
}

}  // namespace

std::string formatAmount(std::int64_t cents, std::int32_t multiplier, std::int32_t decimals,
                         const NumberSeparators& separators) {
  if (multiplier == 0) throw platform::automation::AutomationError(kDivisionByZero, "División por cero");
  // Magnitudes in 64 unsigned bits: the most negative amount and a negative
  // multiplier fit, and whole units and the fraction are worked apart, so
  // no product can overflow.
  bool negative = (cents < 0) != (multiplier < 0);
  const std::uint64_t magnitude = cents < 0 ? 0 - std::uint64_t(cents) : std::uint64_t(cents);
  const std::uint64_t denominator =
      multiplier < 0 ? 0 - std::uint64_t(std::int64_t(multiplier)) : std::uint64_t(multiplier);
  std::uint64_t units = magnitude / denominator;
  const std::uint64_t rest = magnitude % denominator;
  if (decimals == 0) return (negative && units ? "-" : "") + grouped(units, separators.groupSeparator);
  const int places = decimals == 1 || decimals == 2 ? decimals : 3;
  std::uint64_t scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  // rest * scale / denominator, halves to even.
  const std::uint64_t product = rest * scale;
  std::uint64_t fraction = product / denominator;
  const std::uint64_t remainder = product % denominator;
  const std::uint64_t twice = remainder * 2;
  // 12345 over 100 with one decimal leaves rest 45: fraction 4, remainder 50. That is an exact
  // half and 4 is even, so it stays 4.
  if (twice > denominator || (twice == denominator && fraction % 2)) ++fraction;
  // 1999 over 1000 with two decimals rounds 99.9 up to 100, which carries into the units: 2 and
  // 00.
  if (fraction == scale) ++units, fraction = 0;
  // An amount that rounds to zero loses its minus.
  negative = negative && (units || fraction);
  std::string digits = std::to_string(fraction);
  digits.insert(0, std::size_t(places) - digits.size(), '0');
  return (negative ? "-" : "") + grouped(units, separators.groupSeparator) + separators.decimalPoint + digits;
}

}  // namespace lumo
