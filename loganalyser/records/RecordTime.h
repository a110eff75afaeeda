#pragma once
// The time fields of a record: `Segons` (seconds since midnight) and `Tick`
// (milliseconds of the logging clock, a 32-bit pattern).
#include <string>
#include <string_view>

#include "loganalyser/records/RegistreCR.h"

namespace logscope {

// Fills `Segons` at `offset` and `Tick` at `offset` + 4 from a time text:
// "hh:mm:ss-tick[-...]" or a bare number of milliseconds. False (with the
// reason in `error`) for a clock part without three fields or a tick of
// 2^32 or more; the record is then left as it was.
bool LlegeixTemps(RegistreCR& r, int offset, std::string_view text, std::string& error);

// "hh:mm:ss-tick": hours not reduced modulo 24, two digits at least each,
// the tick signed.
std::string FormataTemps(const RegistreCR& r);

}  // namespace logscope
