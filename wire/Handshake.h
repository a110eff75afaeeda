#pragma once
// The challenge of the connection handshake.
#include <cstdint>
#include <optional>

namespace wire {

// challenge + seed as a 32-bit signed sum; nothing when the sum leaves that
// range (the client then sends no answer).
std::optional<std::int32_t> challengeAnswer(std::int32_t challenge, std::int32_t seed);

}  // namespace wire
