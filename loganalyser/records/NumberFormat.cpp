/*
 * Builds number fields as text first, then pads or cuts them to width in one shared helper.
 * Amounts use a process-wide format, created on first use; replacing it affects later calls only.
 */
#include "loganalyser/records/NumberFormat.h"

#include <cstdio>

namespace logscope {

namespace {

NumberFormat& format() {
  static NumberFormat f;
  return f;
}

size_t codePoints(const std::string& text) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx, so only the other bytes count: "€" is three
  // bytes but one character.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

void setNumberFormat(NumberFormat f) { format() = std::move(f); }
const NumberFormat& numberFormat() { return format(); }

std::string alignRight(const std::string& text, int width) {
  const size_t w = width < 0 ? 0 : static_cast<size_t>(width);
  const size_t n = codePoints(text);
  if (n <= w) return std::string(w - n, ' ') + text;
  size_t skip = n - w;
  size_t i = 0;
  while (skip > 0) {
    // Each pass drops a whole character, so the cut never splits one: "€15" at width 2 gives "15".
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    --skip;
  }
  return text.substr(i);
}

std::string FormataNum(int64_t value, int width) { return alignRight(std::to_string(value), width); }

std::string FormataImport(int64_t cents, int width) {
  const NumberFormat& f = format();
  const bool negative = cents < 0;
  // Negating as unsigned also works for the lowest 64-bit value.
  const uint64_t abs = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  const std::string integers = std::to_string(abs / 100);
  std::string grouped;
  for (size_t i = 0; i < integers.size(); ++i) {
    // For 1234567, separators precede indexes 1 and 4, giving 1.234.567.
    if (i > 0 && f.groupSize > 0 && (integers.size() - i) % static_cast<size_t>(f.groupSize) == 0)
      grouped += f.grouping;
    grouped += integers[i];
  }
  char decimals[3];
  std::snprintf(decimals, sizeof decimals, "%02u", static_cast<unsigned>(abs % 100));
  return alignRight((negative ? "-" : "") + grouped + f.decimal + decimals, width);
}

std::string Hex(int64_t value) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(value));
  return buf;
}

}  // namespace logscope
