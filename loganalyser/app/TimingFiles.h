#pragma once
// The timing files "C:\TempsR.csv", "C:\TempsCB.csv" and "C:\TempsP.csv":
// one decimal value per line, only ever appended to.
#include <cstdint>
#include <string_view>

namespace logscope {

// Appends `value` to the file of `kind` ("R", "CB" or "P", exactly); any
// other kind writes nothing. The value is written with a blank in front (a
// minus sign instead when negative) and a blank after it, then CR LF. The
// drive is resolved through the drive map and the file is opened without
// following a link. Errors are ignored, as the files are only a detail.
void AfegeixTemps(std::string_view kind, int32_t value);

}  // namespace logscope
