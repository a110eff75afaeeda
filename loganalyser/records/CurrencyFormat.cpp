#include "loganalyser/records/CurrencyFormat.h"

#include "loganalyser/records/NumberFormat.h"

namespace logscope {

namespace {

CurrencyFormat& format() {
  static CurrencyFormat f;
  return f;
}

}  // namespace

void setCurrencyFormat(CurrencyFormat f) { format() = std::move(f); }
const CurrencyFormat& currencyFormat() { return format(); }

std::string formatCurrency(int64_t cents, int width) {
  // The number alone: a field wider than any amount, blanks taken off.
  std::string number = FormataImport(cents, 40);
  number.erase(0, number.find_first_not_of(' '));
  const CurrencyFormat& f = format();
  const std::string blank = f.spaced ? " " : "";
  return alignRight(f.symbolFirst ? f.symbol + blank + number : number + blank + f.symbol, width);
}

}  // namespace logscope
