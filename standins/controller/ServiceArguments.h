#pragma once
// The one argument of the controller service: "<HostPort>,<OfficePort>,<SecuritySeed>".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace standins::controller {

struct ServiceArguments {
  std::uint16_t hostPort = 0;
  std::uint16_t officePort = 0;
  std::int32_t seed = 0;
};

// Ports 1..65535 and different, the seed 99999..9999999. On failure `error`
// says what is wrong without repeating the argument (it holds the seed).
std::optional<ServiceArguments> parseServiceArguments(std::string_view text, std::string* error);

}  // namespace standins::controller
