#pragma once
// cajon: opens the cash drawer on the ticket printer: the drawer sequence of
// PARAMIMP.TMP (layout ParamImpTicket) to a raw port, a serial port, and
// through a system printer's driver (the letter "A" in its drawer font).
#include "printtools/core/Tool.h"

namespace printtools {

inline constexpr const char* kCajon = "cajon";

int runCajon(ToolHost& host);

}  // namespace printtools
