#pragma once
// Right-aligned number and amount fields of the reports.
#include <cstdint>
#include <string>

namespace logscope {

// The user's standard number format (digit grouping and decimal sign). The
// program sets it once from the regional settings; the default is the one
// of the system's home, Spain ("1.234,56").
struct NumberFormat {
  std::string decimal = ",";
  std::string grouping = ".";
  int groupSize = 3;  // 0: no grouping
};
void setNumberFormat(NumberFormat format);
const NumberFormat& numberFormat();

// Text cut or padded on the left to exactly `width` characters (its last
// `width` characters when longer). Characters are code points, as the list
// shows them.
std::string alignRight(const std::string& text, int width);

// The value in decimal, right-aligned in `width` characters.
std::string FormataNum(int64_t value, int width);

// `cents` / 100 with two decimals in the standard number format,
// right-aligned in `width` characters.
std::string FormataImport(int64_t cents, int width);

// Upper-case hexadecimal without leading zeros.
std::string Hex(int64_t value);

}  // namespace logscope
