#pragma once
// Amounts in the user's currency format: the standard number format with
// the currency symbol. The program sets it once from the regional
// settings; the default is the one of the system's home, Spain
// ("1.234,56 €").
#include <cstdint>
#include <string>

namespace logscope {

struct CurrencyFormat {
  std::string symbol = "€";
  bool symbolFirst = false;  // the symbol before the amount
  bool spaced = true;        // a blank between amount and symbol
};
void setCurrencyFormat(CurrencyFormat format);
const CurrencyFormat& currencyFormat();

// `cents` / 100 with two decimals and the currency symbol, right-aligned in
// `width` characters.
std::string formatCurrency(int64_t cents, int width);

}  // namespace logscope
