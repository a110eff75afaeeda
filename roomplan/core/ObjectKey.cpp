/*
 * Builds the next key of a kind from the greatest one in use, and the message for a kind whose
 * numbers have run out.
 */
#include "roomplan/core/ObjectKey.h"

#include "roomplan/core/Numbers.h"

namespace roomplan {

std::optional<std::string> nextObjectKey(std::string_view kind, const std::optional<std::string>& greatest) {
  long number = 1;
  if (greatest) {
    // Skips the kind and its underscore: "LINEA_007" is read from position 6, giving 7 and the new
    // key "LINEA_008". A key too short to hold digits counts as 0.
    const size_t at = kind.size() + 1;
    number =
        long(platform::basic::Val(at < greatest->size() ? std::string_view(*greatest).substr(at, 3) : "", kBoxNumber)) +
        1;
  }
  if (number > kLastObjectNumber) return std::nullopt;
  const std::string digits = "000" + std::to_string(number);
  return std::string(kind) + "_" + digits.substr(digits.size() - 3);
}

std::string objectsFullMessage(std::string_view kind) {
  return "El salón ya tiene " + std::to_string(kLastObjectNumber) + " objetos " + std::string(kind) +
         ": no se pueden añadir más";
}

}  // namespace roomplan
