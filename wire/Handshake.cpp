/*
 * Adds in 64 bits, where two 32-bit values cannot overflow, so the range test sees the true sum.
 */
#include "wire/Handshake.h"

#include <limits>

namespace wire {

std::optional<std::int32_t> challengeAnswer(std::int32_t challenge, std::int32_t seed) {
  const std::int64_t sum = std::int64_t(challenge) + seed;
  if (sum < std::numeric_limits<std::int32_t>::min() || sum > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(sum);
}

}  // namespace wire
