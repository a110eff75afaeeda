/*
 * Reads the setting from the environment at each call and gives back either a byte count or a
 * message in Spanish.
 */
#include "platform/zipctl/VolumeSize.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace platform::zipctl {

VolumeSize volumeSize() {
  const char* setting = std::getenv(kVolumeSizeVariable);
  const std::string_view value = setting ? setting : "";
  if (value.empty()) return {};
  VolumeSize size;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), size.bytes);
  // Parsing "1k" succeeds with 1 but ends before the k, so the end is checked too.
  if (error != std::errc() || end != value.data() + value.size())
    return {0, std::string(kVolumeSizeVariable) + " ha de ser un número entero de bytes, no \"" + std::string(value) +
                   "\"."};
  return size;
}

}  // namespace platform::zipctl
