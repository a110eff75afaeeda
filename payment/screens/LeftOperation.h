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
//   One that lost a frame is waited for past the machine's rest, since only
//   its end tells what that frame carried; a call that waited its whole
//   bound so is the only one to: the next takes the rest for the end, and
//   tells the end if it has come by then.
#include <cstdint>
#include <functional>
#include <vector>

#include "cashclient/TWardenInterface.h"
#include "payment/core/MachineOperations.h"
#include "payment/core/MachineReads.h"
#include "payment/core/Settle.h"
#include "payment/screens/SettleMachine.h"

namespace lumo {

class LeftOperation {
 public:
  using Unawaited = tw::_TWarden::Unawaited;
  using UnawaitedEnd = tw::_TWarden::UnawaitedEnd;

  // The machine as the left operation meets it: besides its reads and
  // discards by number and what a settle meets (SettleMachine.h), the
  // commands it sends, the waits it makes and what it tells the operator.
  // The payment object binds it to its client (ClientMachine.h); the
  // settle's model search binds it to a model machine, so that it searches
  // these rules and no copy of them.
  class Machine : public SettleMachine {
   public:
    // From `follow` until `unfollow`, the machine hands `left` every state
    // the client raises (stateChanged) and the words of the operation the
    // record holds current (heardIn, heardOut, heardEnd), as the record
    // has taken them.
    virtual void follow(LeftOperation& left) = 0;
    virtual void unfollow() = 0;
    virtual bool sendUnawaited(Unawaited command, std::function<void(UnawaitedEnd)> done) = 0;
    // One slice, in which the client raises what it read.
    virtual void wait() = 0;
    // The balance box, up until the operator answers it.
    virtual void tellBalance(std::int32_t figure) = 0;
    // The operation ended with money moved: the levels are read again.
    virtual void moneyMoved() = 0;
  };

  LeftOperation(MachineOperations& record, Machine& machine) : record_(record), machine_(machine) {}
  LeftOperation(const LeftOperation&) = delete;
  LeftOperation& operator=(const LeftOperation&) = delete;

  // After a money window has returned: an operation is left when the
  // window's own is still open at the machine.
  void windowReturned();
  // Before the next operation; `discard` is the payment object's
  // OnErrorDiscard. Unended when the operation left could not be ended: the
  // next operation must not begin. Ended when none was left.
  Settle::State settle(bool discard);

  // What the machine hands it while it follows.
  void stateChanged(std::uint8_t CurrentState);
  void heardIn();
  void heardOut();
  void heardEnd();
  void endedUnheard(MachineOperations::Ending how);

  // What it holds, for a model of it to tell its runs apart.
  bool holdsOne() const { return left_; }
  bool owesStop() const { return owedStop_; }
  int generation() const { return generation_; }
  bool waitedAtRest() const { return waitedAtRest_; }
  const Settle* settling() const { return steps_; }

 private:
  // The machine's number of the operation left; 0 while no event told it.
  std::uint8_t ownNumber() const;
  // Reads what the operation left holds into the record, while it runs at
  // the machine; false when nothing was read.
  bool readBalance();
  // Disable and, once the machine has accepted it, the discards, each sent
  // when the one before has ended, while no other till's sale runs.
  void stopUnawaited();
  void discardInTurn(std::vector<Unawaited> discards, int generation, std::function<void()> ended);
  // Carries out the settle's step, the machine's events raised while it waits.
  void carryOut(Settle& steps);
  void look(Settle& steps);
  void forget();

  MachineOperations& record_;
  Machine& machine_;
  bool left_ = false;
  bool owedStop_ = false;    // the stop sent between calls is on the wire
  Settle* steps_ = nullptr;  // while a call settles it: nothing goes out on its own
  int generation_ = 0;       // of the operation left, for the owed stop's late end
  // A call waited its whole bound for the end of one that lost a frame,
  // the machine at rest: see settle().
  bool waitedAtRest_ = false;
};

}  // namespace lumo
