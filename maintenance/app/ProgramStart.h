#pragma once
// What every maintenance program does first: the font aliases, and the
// program folder with its Windows form, a restore cut short in it finished
// or undone first (when no drive holds it, or the restore cannot be
// settled: a message, or a line on standard error for a program that runs
// unattended, and nothing).
#include <optional>

#include "maintenance/core/ProgramFolder.h"

namespace maintenance {

std::optional<ProgramFolder> startProgram(const char* title, bool unattended = false);

// An error of a program that runs unattended: the debug output and standard error.
void reportUnattended(const char* title, const std::string& error);

// The program's arguments joined by single blanks (Command$).
std::string commandLine(int argc, char** argv);

}  // namespace maintenance
