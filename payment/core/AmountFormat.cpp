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
  for (std::ptrdiff_t pos = std::ptrdiff_t(digits.size()) - 3; pos > 0; pos -= 3)
    digits.insert(std::size_t(pos), separator);
  return digits;
}

}  // namespace

std::string formatAmount(std::int32_t cents, std::int32_t multiplier, std::int32_t decimals,
                         const NumberSeparators& separators) {
  if (multiplier == 0) throw platform::automation::AutomationError(kDivisionByZero, "División por cero");
  std::int64_t numerator = cents;
  std::int64_t denominator = multiplier;
  if (denominator < 0) numerator = -numerator, denominator = -denominator;
  const bool negative = numerator < 0;
  const std::uint64_t magnitude = std::uint64_t(negative ? -numerator : numerator);
  if (decimals == 0) {
    const std::uint64_t units = magnitude / std::uint64_t(denominator);
    return (negative && units ? "-" : "") + grouped(units, separators.groupSeparator);
  }
  const int places = decimals == 1 || decimals == 2 ? decimals : 3;
  std::uint64_t scale = 1;
  for (int i = 0; i < places; ++i) scale *= 10;
  // magnitude * scale / denominator, halves to even.
  const std::uint64_t product = magnitude * scale;
  std::uint64_t quotient = product / std::uint64_t(denominator);
  const std::uint64_t remainder = product % std::uint64_t(denominator);
  const std::uint64_t twice = remainder * 2;
  if (twice > std::uint64_t(denominator) || (twice == std::uint64_t(denominator) && quotient % 2)) ++quotient;
  std::string fraction = std::to_string(quotient % scale);
  fraction.insert(0, std::size_t(places) - fraction.size(), '0');
  return (negative && quotient ? "-" : "") + grouped(quotient / scale, separators.groupSeparator) +
         separators.decimalPoint + fraction;
}

}  // namespace lumo
