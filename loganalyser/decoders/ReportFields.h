#pragma once
// Report fields shared by the decoders.
#include <cmath>
#include <cstdint>
#include <string>

#include "loganalyser/records/BasicVal.h"
#include "loganalyser/records/NumberFormat.h"

namespace logscope {

inline constexpr char TAB = '\t';

// An average of whole milliseconds, rounded to four decimals. A report can
// list payments of which none was timed: their average is 0, not 0 / 0.
inline double average(int64_t total, int64_t count) {
  if (count == 0) return 0.0;
  return roundHalfEven(static_cast<double>(total) / static_cast<double>(count) * 10000.0) / 10000.0;
}

// Milliseconds as seconds with two decimals (hundredths rounded half to
// even), right-aligned in `width` like an amount.
inline std::string secondsField(double ms, int width) {
  return FormataImport(static_cast<int64_t>(roundHalfEven(ms / 10.0)), width);
}

// The key of a denomination in the note stocks: currency code and value.
inline std::string noteKey(const std::string& cc, int32_t valor) { return cc + std::to_string(valor); }

}  // namespace logscope
