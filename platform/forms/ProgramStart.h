#pragma once
// What every program of the suite does first, before its application object.

namespace platform::forms {

// A write to a printer, pipe or socket whose reader has gone away fails
// (EPIPE), and the program reports it as it reports a printer that is off,
// instead of being ended without a word by the signal (SIGPIPE).
void prepareProgram();

}  // namespace platform::forms
