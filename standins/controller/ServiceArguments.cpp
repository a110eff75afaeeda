/*
 * Splits the service argument at its commas and accepts it only as exactly three whole numbers
 * within their limits. The part count is checked first, then the ports, then the seed, so the
 * first failure decides the message, and the values are narrowed only after all checks have
 * passed.
 */
#include "standins/controller/ServiceArguments.h"

#include <charconv>
#include <vector>

#include "wire/Codes.h"

namespace standins::controller {

namespace {

// The whole text must be one number: from_chars accepts a leading minus but no blank or plus sign,
// and stopping early, as at the x of "80x", or overflowing gives nothing.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
  std::int64_t value = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ServiceArguments> parseServiceArguments(std::string_view text, std::string* error) {
  auto fail = [error](const char* why) -> std::optional<ServiceArguments> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::vector<std::string_view> parts;
  // Each part is stored before the test for a comma, so "1,2," gives three parts, the last one
  // empty, and fails later at the seed.
  for (std::size_t start = 0;;) {
    const auto comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == text.npos ? text.npos : comma - start));
    if (comma == text.npos) break;
    start = comma + 1;
  }
  if (parts.size() != 3) return fail("expected <HostPort>,<OfficePort>,<SecuritySeed>");
  const auto host = wholeNumber(parts[0]);
  const auto office = wholeNumber(parts[1]);
  const auto seed = wholeNumber(parts[2]);
  if (!host || !office || *host < 1 || *host > 65535 || *office < 1 || *office > 65535)
    return fail("the ports must be numbers from 1 to 65535");
  if (*host == *office) return fail("the host port and the office port must differ");
  if (!seed || *seed < wire::kMinSeed || *seed > wire::kMaxSeed)
    return fail("the security seed must be a number from 99999 to 9999999");
  return ServiceArguments{static_cast<std::uint16_t>(*host), static_cast<std::uint16_t>(*office),
                          static_cast<std::int32_t>(*seed)};
}

}  // namespace standins::controller
