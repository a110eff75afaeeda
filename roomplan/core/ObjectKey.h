#pragma once
// Object keys of Salones_Def: the kind, "_" and a three-digit number, one
// more than the highest in use for that kind in the room (freed numbers below
// it are not reused).
#include <optional>
#include <string>
#include <string_view>

namespace roomplan {

inline constexpr const char* kLinea = "LINEA";
inline constexpr const char* kRectangulo = "RECTANGULO";
inline constexpr const char* kTexto = "TEXTO";

inline constexpr int kLastObjectNumber = 999;

// The key after `greatest`, the room's greatest key of the kind (none when
// the room has none); none when the kind's numbers are used up, since a
// fourth digit would not fit and the key would repeat one already there.
std::optional<std::string> nextObjectKey(std::string_view kind, const std::optional<std::string>& greatest);

std::string objectsFullMessage(std::string_view kind);

}  // namespace roomplan
