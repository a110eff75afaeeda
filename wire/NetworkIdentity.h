#pragma once
// The identity number that SetNetworkParams sends with the network settings
// (the board shows it as its MAC field): the local date and time counted in
// two-second steps since 30 December 1899 00:00, halves rounded to the even
// neighbour. Two settings made more than two seconds apart never carry the
// same number.
#include <cstdint>

#include "platform/clock/Clock.h"

namespace wire {

using platform::clock::LocalDateTime;

// From 5 February 2036, 06:28:16 the count no longer fits 32 bits; it then
// wraps around the signed 32-bit range, so that the field keeps its width
// and each later setting still carries a new number.
std::int32_t identityNumber(const LocalDateTime& when);

// The present local date and time, to the second (the current clock's).
inline LocalDateTime localNow() { return platform::clock::now(); }

}  // namespace wire
