#pragma once
// A printer control sequence: five byte values 0 to 255 kept as five numbers
// (five columns or five parameter lines), sent as bytes, a 0 as a NUL byte.
// A value that is not there (a Null column) adds no byte.
#include <array>
#include <optional>
#include <string>

#include "platform/errors/RunTimeError.h"

namespace printchannel {

using platform::errors::RunTimeError;

struct SecuenciaControl {
  std::string bytes;
};

// A value outside 0 to 255 is error 5.
bool buildSequence(const std::array<std::optional<int>, 5>& values, SecuenciaControl& out, RunTimeError& error);

}  // namespace printchannel
