#pragma once
// Amounts in the user's currency format: the standard number format with
// the currency symbol. The program sets it once from the regional
// settings; the default is the one of the system's home, Spain
// ("1.234,56 €").
#include <cstdint>
#include <string>

namespace logscope {

struct FormatMoneda {
  std::string simbol = "€";
  bool davant = false;  // the symbol before the amount
  bool espai = true;    // a blank between amount and symbol
};
void FixaFormatMoneda(FormatMoneda format);
const FormatMoneda& FormatMonedaActual();

// `cents` / 100 with two decimals and the currency symbol, right-aligned in
// `width` characters.
std::string FormataMoneda(int64_t cents, int width);

}  // namespace logscope
