#pragma once
// An operation that a money window could not see to its end: the window
// returned (error 35) while the machine still held it, typically stopped
// (state 6) and ignoring every stop. The payment object owes the machine
// that stop, and settles what the operation left before its next operation,
// so that neither that money nor that operation's end is ever taken for the
// next one's:
// - meanwhile, a machine that reports taking money again (state 2) is
//   stopped at once, as the window stops it, with no call running. That
//   stop waits for no reply: a call of the host that came while it was on
//   the wire would run inside such a wait, and could never return before
//   it. The call waits for that stop instead, no longer than its commands'
//   own reply waits;
// - before the next operation the call settles it through the steps of
//   LeftSettle: it stops a machine still taking money, resets one still
//   stopped (as the connection check would), and waits until the operation
//   is heard to end; only then is the operator told the balance it left (as
//   a reconnection tells what a lost link left), with OnErrorDiscard the
//   machine discards, and the levels are read again. An operation that
//   does not end within the bound is told as it stands, and the call ends
//   with error 35 and begins nothing; it stays left for the next call. A
//   link lost meanwhile leaves it all to the reconnection, which tells what
//   the machine holds;
// - the settled operation's number is kept for the next window, which
//   takes none of that operation's events for its own.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "cashclient/TWardenInterface.h"
#include "payment/screens/LeftSettle.h"
#include "payment/windows/EventBindings.h"

namespace lumo {

class DadesGlobals;

class LeftOperation {
 public:
  explicit LeftOperation(DadesGlobals& DG) : DG_(DG) {}
  LeftOperation(const LeftOperation&) = delete;
  LeftOperation& operator=(const LeftOperation&) = delete;

  // After a money window has returned: an operation is left when the
  // machine is neither at rest nor off. `operation` is the machine's number
  // of the window's operation, 0 when none of its events told it.
  void windowReturned(std::uint8_t operation);
  // Before the next operation; `discard` is the payment object's
  // OnErrorDiscard. False when the operation left could not be ended: the
  // next operation must not begin.
  bool settle(bool discard);
  // The number of the operation settled before this call, whose events the
  // next window must not take (0: none).
  std::uint8_t settledOperation() const { return settled_; }
  // A new link is open. The machine behind it may be a controller that
  // restarted and numbers its operations afresh, so the settled number may
  // be its next operation's; and nothing of the settled operation comes on
  // it, since what an earlier link left is raised before the next opens.
  void linkOpened() { settled_ = 0; }

 private:
  using Unawaited = tw::_TWarden::Unawaited;

  void stateChanged(std::uint8_t CurrentState);
  // Disable and, once the machine has accepted it, the discards, each sent
  // when the one before has ended.
  void stopUnawaited();
  void discardInTurn(std::vector<Unawaited> discards, std::function<void()> ended);
  // Carries out the settle's step, pumping messages while it waits.
  void carryOut(LeftSettle& steps);
  void look();
  void forget();

  DadesGlobals& DG_;
  std::optional<LeftSettle> steps_;  // while an operation is left
  bool settling_ = false;            // a call settles it: nothing goes out on its own
  double lastHeardMs_ = 0;           // the clock's count at the settle's start or at its last event since
  int generation_ = 0;               // of the operation left, for the owed stop's late end
  std::uint8_t settled_ = 0;
  EventBindings watch_;
};

}  // namespace lumo
