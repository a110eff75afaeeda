#pragma once
// The request that the program end: SIGTERM, as the system sends it when it
// shuts down or a service manager stops the program, or SIGINT, as a Ctrl+C
// at its terminal sends it. It ends the program at once, as it always does,
// except while the program holds it off to finish something that must not
// be cut short (the record of what it has already done); a request that
// comes then waits, and ends the program, as the signal ends it, once the
// program lets it through. The program asks whether one came at the points
// where it can settle and end. A program started with either signal ignored
// keeps ignoring it. For the main thread only; holds do not nest.
namespace platform::process {

void holdOffEnd();
// Ends the program here when a request came while it was held off.
void letEndThrough();
bool endRequested();

}  // namespace platform::process
