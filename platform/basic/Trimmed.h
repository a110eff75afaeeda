#pragma once
// Basic's Trim, with the blanks named by the caller: the files and texts the
// system reads have always differed in what counts as a blank (spaces alone,
// tabs too, a line's carriage return, every line break).
#include <string_view>

namespace platform::basic {

// The text without the characters of `blanks` at either end; empty when it
// holds nothing else.
std::string_view trimmed(std::string_view text, std::string_view blanks);

}  // namespace platform::basic
