#pragma once
// The kitchen printing run: moves the pending lines of Comancenpre into the
// work table in one step (PendingLines.h), then prints one ticket per
// preparation centre from the work table. The lines that a raw port has
// taken leave the work table as the print goes on, a few dozen at most
// waiting at any time (PrintedLines.h), and all of them before the box for
// a printer that went off; a system printer's lines leave once its document
// is handed over. A run killed in the middle of a ticket repeats no more
// than those few; asked to end (SIGTERM, as the system shuts down, or
// SIGINT), it ends once the move is done or once they have left, and
// nothing repeats. Lines left in the work table by an earlier run that
// stopped are printed with this run's lines. A line or a centre that cannot
// print keeps its lines where they are, is reported, and the others print.
// All files are in the program folder.
#include <string>

#include "kitchenprint/core/Host.h"

namespace kitchenprint {

inline constexpr const char* kKotprintName = "KOTPRINT";

// `commandLine`: the program's arguments joined by single blanks. Returns 0,
// or 1 after the general error message.
int runKotprint(const std::string& commandLine, Host& host);

}  // namespace kitchenprint
