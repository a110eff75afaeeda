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
//   own reply waits, and only then settles;
// - before the next operation, a machine still taking money is stopped
//   first; the operator is told the balance the operation left (what the
//   machine last reported put in it, or answers when asked then), as a
//   reconnection tells what a lost link left, and with OnErrorDiscard the
//   machine discards it; the stop's end is raised before the next window
//   could take it for its own; and the levels are read again, since money
//   may have moved meanwhile.
// A machine still stopped then is reset by the connection check, as any
// stopped machine is. A link lost meanwhile leaves it all to the
// reconnection, which tells what the machine holds.
#include <cstdint>
#include <vector>

#include "cashclient/TWardenInterface.h"
#include "payment/windows/EventBindings.h"

namespace lumo {

class DadesGlobals;

class LeftOperation {
 public:
  explicit LeftOperation(DadesGlobals& DG) : DG_(DG) {}
  LeftOperation(const LeftOperation&) = delete;
  LeftOperation& operator=(const LeftOperation&) = delete;

  // After a money window has returned: an operation is left when the
  // machine is neither at rest nor off.
  void windowReturned();
  // Before the next operation; `discard` is the payment object's
  // OnErrorDiscard.
  void settle(bool discard);

 private:
  using Unawaited = tw::_TWarden::Unawaited;

  void stateChanged(std::uint8_t CurrentState);
  // Disable and, once the machine has accepted it, the discards, each sent
  // when the one before has ended.
  void stopUnawaited();
  void discardInTurn(std::vector<Unawaited> discards);
  // What the machine reports put in the open operation, when it answers.
  void readBalance();
  void waitForTheStop();
  void waitForItsEnd();
  void forget();

  DadesGlobals& DG_;
  bool left_ = false;
  std::int32_t balance_ = 0;
  bool stopping_ = false;  // the stop sent with no call running is on the wire
  EventBindings watch_;
};

}  // namespace lumo
