#pragma once
// The kitchen printing run: moves the pending lines of Comancenpre into the
// work table, then prints one ticket per preparation centre from the work
// table; a ticket's printed lines leave the work table once the ticket has
// reached its printer, or before the box for a printer that went off. Lines left in the work table by an earlier run
// that stopped are printed with this run's lines. A line or a centre that cannot print keeps its lines where they are,
// is reported, and the others print. All files are in the program folder.
#include <string>

#include "kitchenprint/core/Host.h"

namespace kitchenprint {

inline constexpr const char* kKotprintName = "KOTPRINT";

// `commandLine`: the program's arguments joined by single blanks. Returns 0,
// or 1 after the general error message.
int runKotprint(const std::string& commandLine, Host& host);

}  // namespace kitchenprint
