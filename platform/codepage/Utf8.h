#pragma once
// UTF-8 decoding and encoding of single code points, shared by the code page
// conversion and the name comparisons.
#include <string>
#include <string_view>

namespace platform::utf8 {

inline constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the code point at `pos` and moves `pos` past it. A malformed
// sequence (bad lead or continuation byte, overlong form, surrogate, beyond
// U+10FFFF, cut short) gives kInvalid and moves `pos` by one byte only.
char32_t decode(std::string_view text, size_t& pos);

// Appends the UTF-8 form of `cp` (a valid code point).
void append(std::string& out, char32_t cp);

// The code points of a text, one a character; a malformed byte counts as one
// character, a "?".
std::u32string codePoints(std::string_view text);

}  // namespace platform::utf8
