#include "loganalyser/records/CurrencyFormat.h"

#include "loganalyser/records/NumberFormat.h"

namespace logscope {

namespace {

FormatMoneda& format() {
  static FormatMoneda f;
  return f;
}

}  // namespace

void FixaFormatMoneda(FormatMoneda f) { format() = std::move(f); }
const FormatMoneda& FormatMonedaActual() { return format(); }

std::string FormataMoneda(int64_t cents, int width) {
  // The number alone: a field wider than any amount, blanks taken off.
  std::string numero = FormataImport(cents, 40);
  numero.erase(0, numero.find_first_not_of(' '));
  const FormatMoneda& f = format();
  const std::string blanc = f.espai ? " " : "";
  return AlineaDreta(f.davant ? f.simbol + blanc + numero : numero + blanc + f.simbol, width);
}

}  // namespace logscope
