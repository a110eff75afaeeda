#include "printchannel/SecuenciaControl.h"

namespace kitchenprint {

bool construirSecuencia(const std::array<std::optional<int>, 5>& valores, SecuenciaControl& out, RunTimeError& error) {
  std::string bytes;
  for (const auto& valor : valores) {
    if (!valor) continue;
    if (*valor < 0 || *valor > 255) {
      error = platform::errors::runTimeError(platform::errors::kInvalidCall);
      return false;
    }
    bytes += char(*valor);
  }
  out.bytes = std::move(bytes);
  return true;
}

}  // namespace kitchenprint
