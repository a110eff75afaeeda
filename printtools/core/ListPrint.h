#pragma once
// ListPrint: prints the list of TEMPLIST.TMP once on the ticket printer that
// PARAMIMP.TMP (layout ParamImpTicket) describes, every line after the left
// margin of MargenList.TXT; feed lines and the cut follow on the raw kinds.
#include "printtools/core/Tool.h"

namespace printtools {

inline constexpr const char* kListPrint = "ListPrint";

int runListPrint(ToolHost& host);

}  // namespace printtools
