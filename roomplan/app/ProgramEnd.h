#pragma once
// How the designer ends. A run-time error that no handler catches shows the
// runtime's message box with its number and description, and the program
// ends: every window closes at once. Whatever was stored before stays stored;
// every write is whole, so nothing is left half-way.
#include <functional>
#include <string>

#include "platform/errors/RunTimeError.h"

namespace roomplan {

using platform::errors::RunTimeError;

inline constexpr const char* kProgramTitle = "ROOMPLAN";

// The runtime's text for an error.
std::string runTimeErrorText(const RunTimeError& error);

// Shows the error and ends the program.
void endWithError(const RunTimeError& error);
// Shows a notice (only an OK button, the program's title) and ends the program.
void endWithMessage(const std::string& text);
// Ends the program without a message.
void endProgram(int exitCode = 0);

// What ending does after the windows are closed: leaving the event loops
// with the exit code; tests record it instead.
using ExitHandler = std::function<void(int exitCode)>;
ExitHandler setExitHandler(ExitHandler handler);

}  // namespace roomplan
