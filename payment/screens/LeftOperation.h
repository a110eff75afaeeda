#pragma once
// An operation of this link that a money window could not see to its end:
// the window returned (error 35) while the machine still held it, typically
// stopped (state 6) and ignoring every stop. Whether one is left, and which
// events are its, the record of the machine's operations says
// (MachineOperations.h): a call the machine refused began nothing, and
// another till's operation on the same machine is never this link's. The
// payment object owes the machine that stop, and settles what the operation
// left before its next operation, so that neither that money nor that
// operation's end is ever taken for the next one's:
// - meanwhile, a machine that reports taking money again (state 2) while
//   the operation still runs there (not ended, the machine not seen at rest
//   since: after that, what it takes is another till's sale) is stopped at
//   once, as the window stops it, with no call running. That
//   stop waits for no reply: a call of the host that came while it was on
//   the wire would run inside such a wait, and could never return before
//   it. The call waits for that stop instead, within the settle's bound;
// - before the next operation the call settles it through the steps of the
//   settle (payment/core/Settle.h, Kind::Left): it stops a machine still
//   taking money, resets one still stopped (as the connection check would),
//   and waits until the operation is heard to end; only then is the
//   operator told the balance it left (as a reconnection tells what a lost
//   link left), with OnErrorDiscard the machine discards, and the levels
//   are read again. One that ended at the machine between calls or while
//   the call waits (its end heard, or the machine seen at rest after it)
//   is neither read nor stopped, and a machine that holds an operation by
//   then holds another till's, which is not discarded, neither by the
//   settle nor after the owed stop. An operation that does not end within
//   the bound is told as it stands, and the call ends with error 35 and
//   begins nothing; it stays left for the next call. A link lost meanwhile
//   leaves it all to the reconnection, which tells what the machine holds.
#include <cstdint>
#include <functional>
#include <vector>

#include "cashclient/TWardenInterface.h"
#include "payment/core/Settle.h"
#include "payment/windows/EventBindings.h"

namespace lumo {

class DadesGlobals;

class LeftOperation {
 public:
  explicit LeftOperation(DadesGlobals& DG) : DG_(DG) {}
  LeftOperation(const LeftOperation&) = delete;
  LeftOperation& operator=(const LeftOperation&) = delete;

  // After a money window has returned: an operation is left when the
  // window's own is still open at the machine.
  void windowReturned();
  // Before the next operation; `discard` is the payment object's
  // OnErrorDiscard. False when the operation left could not be ended: the
  // next operation must not begin.
  bool settle(bool discard);

 private:
  using Unawaited = tw::_TWarden::Unawaited;
  using UnawaitedEnd = tw::_TWarden::UnawaitedEnd;

  void stateChanged(std::uint8_t CurrentState);
  // The machine's number of the operation left; 0 while no event told it.
  std::uint8_t ownNumber() const;
  // Reads what the operation left holds into the record, while it runs at
  // the machine; false when nothing was read.
  bool readBalance();
  // A word of the left operation (ValueIN, ValueOUT or its end), as the
  // record has taken it.
  void heard(void (Settle::*word)(std::int32_t), std::int32_t value);
  // Disable and, once the machine has accepted it, the discards, each sent
  // when the one before has ended, while no other till's sale runs.
  void stopUnawaited();
  void discardInTurn(std::vector<Unawaited> discards, std::function<void()> ended);
  // Carries out the settle's step, pumping messages while it waits.
  void carryOut(Settle& steps);
  void look(Settle& steps);
  void forget();

  DadesGlobals& DG_;
  bool left_ = false;
  bool owedStop_ = false;    // the stop sent between calls is on the wire
  Settle* steps_ = nullptr;  // while a call settles it: nothing goes out on its own
  int generation_ = 0;       // of the operation left, for the owed stop's late end
  EventBindings watch_;
};

}  // namespace lumo
