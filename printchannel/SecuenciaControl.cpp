/*
 * Packs up to five optional numbers into a string of raw bytes, keeping their order.
 */
#include "printchannel/SecuenciaControl.h"

namespace printchannel {

bool buildSequence(const std::array<std::optional<int>, 5>& values, SecuenciaControl& out, RunTimeError& error) {
  // Built aside, so `out` keeps its old bytes on error.
  std::string bytes;
  for (const auto& value : values) {
    if (!value) continue;
    if (*value < 0 || *value > 255) {
      error = platform::errors::runTimeError(platform::errors::kInvalidCall);
      return false;
    }
    bytes += char(*value);
  }
  out.bytes = std::move(bytes);
  return true;
}

}  // namespace printchannel
