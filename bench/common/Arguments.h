#pragma once
// The arguments of the benchmark programs: a whole number written out in
// full, or nothing. "abc", "10x", "" and numbers out of range are refused
// rather than read as 0 or as their leading digits.
#include <charconv>
#include <optional>
#include <string_view>

namespace bench {

inline std::optional<long> wholeNumber(std::string_view text, long min, long max) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < min || value > max)
    return std::nullopt;
  return value;
}

}  // namespace bench
