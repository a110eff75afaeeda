#pragma once
// What the kitchen programs ask of the program around them: the message box,
// the report of a problem that the run goes past, the system's millisecond
// wait, the decimal separator of the regional settings and the system's
// request that the program end. The programs give the real ones
// (app/ProgramHost.h); tests give a recording stand-in.
#include <string_view>

namespace kitchenprint {

class Host {
 public:
  virtual ~Host() = default;
  // A modal box titled with the program's name, with an OK button; returns
  // true once it is closed, false at once when nobody can close it (no
  // display and no unattended answers).
  virtual bool showMessage(std::string_view text) = 0;
  // A problem that the run reports and goes past, to the debug output and
  // the error text; nobody waits for it.
  virtual void report(std::string_view text) = 0;
  virtual void sleep(int milliseconds) = 0;
  virtual char decimalSeparator() const = 0;
  // The system's request to end the program (as it shuts down) waits while
  // the run holds it off, and ends the program once the run lets it through;
  // a host that never gets one keeps these as they are.
  virtual void holdOffEnd() {}
  virtual void letEndThrough() {}
  virtual bool endRequested() const { return false; }
};

}  // namespace kitchenprint
