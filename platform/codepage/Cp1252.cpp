/*
 * Converts between Windows-1252 bytes and UTF-8 by way of code points, with utf8::decode and
 * utf8::append doing the UTF-8 side. Only the bytes 0x80 to 0x9F need a table; for the rest, byte
 * and code point are the same number.
 */
#include "platform/codepage/Cp1252.h"

#include "platform/codepage/Utf8.h"

namespace platform::cp1252 {
namespace {

// 0x80..0x9F, where Windows-1252 departs from Latin-1. The undefined bytes
// keep their own value (C1 controls).
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte of a code point, or -1 when Windows-1252 has none.
int byteOf(char32_t cp) {
  // Code points 0x80 to 0x9F must go through the search: U+0081 is found at index 1 and gives
  // 0x81, while U+0080 is not in the table and ends at -1.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == cp) return 0x80 + i;
  }
  return -1;
}

}  // namespace

std::string toUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    utf8::append(out, b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char32_t(b));
  }
  return out;
}

std::string fromUtf8(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    // decode moves `pos` on even when the input is malformed, so the loop ends.
    const char32_t cp = utf8::decode(utf8, pos);
    const int b = cp == utf8::kInvalid ? -1 : byteOf(cp);
    out += b < 0 ? replacement : static_cast<char>(b);
  }
  return out;
}

bool representable(std::string_view utf8) {
  for (size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = utf8::decode(utf8, pos);
    if (cp == utf8::kInvalid || byteOf(cp) < 0) return false;
  }
  return true;
}

}  // namespace platform::cp1252
