#pragma once
// The kitchen printing run: moves the pending lines of Comancenpre into the
// work table, then prints one ticket per preparation centre from the work
// table, deleting each line as soon as it is printed. Lines left in the work
// table by an earlier run that stopped are printed with this run's lines.
// A ticket whose centre has no printer to go to keeps its lines in the work
// table and is reported. All files are in the program folder.
#include <string>

namespace kitchenprint {

inline constexpr const char* kNombreKotprint = "KOTPRINT";

// `lineaComandos`: the program's arguments joined by single blanks. Returns 0,
// or 1 after the general error message.
int ejecutarKotprint(const std::string& lineaComandos);

}  // namespace kitchenprint
