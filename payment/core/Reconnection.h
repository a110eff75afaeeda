#pragma once
// How a new link finds again the operation of ours that a lost link left
// open at the machine (MachineOperations::leftOpen), and what it tells of
// it. While we were away ours may have ended and another till's sale begun,
// or the controller restarted and numbers afresh, so that our old number
// may be another till's sale's by now:
// - what the machine holds is ours only when it answers for our
//   operation's own number while it holds an operation; what it reads for
//   "the one it runs" (255) is nobody's of ours, and so is a running
//   operation whose number no event told us;
// - one whose target is none ours was set is another till's, whatever its
//   number;
// - what ours holds is shown to the operator once: the same balance shown
//   before a link lost again is not shown twice.
// The connection's window looks (look, then recordFound) once the start-up
// is done; the payment object tells the record of the new link (opened).
#include <cstdint>
#include <optional>

#include "payment/core/MachineOperations.h"
#include "payment/core/MachineReads.h"

namespace lumo {

class Reconnection {
 public:
  struct Found {
    bool ours = false;         // the machine holds our left operation
    std::int32_t balance = 0;  // what it answered ours took
  };

  Reconnection(MachineOperations& record, MachineReads& machine) : record_(record), machine_(machine) {}

  // What the operator was shown of the operation left, before the new link.
  std::int32_t toldBefore() const;
  // Looks for the operation left by its own number, at the machine as the
  // start-up found it.
  Found look() const;
  // Tells the record what the look found; the balance to show, unless it
  // is `told` already: `told` is then that figure.
  std::optional<std::int32_t> recordFound(const Found& found, std::int32_t& told);
  // The new link is open: the machine's pending operation is dropped with
  // `discard` (OnErrorDiscard) unless another till's or ours runs. True
  // when the operation left still runs at the machine, stopped or taking
  // money: it is left as a window would have left it, `told` shown of it,
  // its later events ours, for the next call to settle (LeftOperation),
  // and no command of the next operation goes into it.
  bool opened(bool discard, std::uint64_t eventsRead, std::int32_t told);

 private:
  MachineOperations& record_;
  MachineReads& machine_;
};

}  // namespace lumo
