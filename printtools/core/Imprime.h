#pragma once
// Imprime: prints the ticket of TEMPTICK.TMP on the ticket printer that
// PARAMIMP.TMP (layout ParamImpTicket) describes, on each of a raw port, a
// serial port and a system printer that the parameters choose: per copy the
// drawer first, the ticket lines, the feed lines and the cut on the raw
// kinds; the logo LogoT.BMP and the font lines on the system printer.
#include "printtools/core/Tool.h"

namespace printtools {

inline constexpr const char* kImprime = "Imprime";

int runImprime(ToolHost& host);

}  // namespace printtools
