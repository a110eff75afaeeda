#include "payment/screens/LeftOperation.h"

#include <memory>
#include <optional>

#include "payment/core/MachineOperations.h"
#include "payment/core/SettleFromRecord.h"
#include "wire/MachineStates.h"

namespace lumo {

void LeftOperation::windowReturned() {
  if (left_ || !record_.open() || !wire::holdsAnOperation(machine_.state())) return;
  left_ = true;
  machine_.follow(*this);
  // Once ours rested at the machine (within the window's quiet second,
  // say), what the machine holds is another till's sale: nothing to read.
  readBalance();
}

std::uint8_t LeftOperation::ownNumber() const {
  const MachineOperations::Operation* operation = record_.current();
  return operation ? operation->number : 0;
}

bool LeftOperation::readBalance() {
  // Asked by its own number: what the machine runs may be another till's
  // sale that our link has not told of yet (a slow link), and the machine
  // answers "the one running now" with that sale's money. One whose number
  // no event told is nobody's to read.
  std::int32_t balance = 0;
  const std::uint8_t number = ownNumber();
  if (number == 0 || !record_.runsAtTheMachine() || !machine_.readBalance(number, balance)) return false;
  record_.read(balance);
  return true;
}

// Between calls the record keeps them.
void LeftOperation::heardIn() {
  if (steps_) settleFromRecord::heardIn(*steps_, record_, machine_.nowMs());
}

void LeftOperation::heardOut() {
  if (steps_) settleFromRecord::heardOut(*steps_, record_, machine_.nowMs());
}

void LeftOperation::heardEnd() {
  if (steps_) settleFromRecord::heardEnd(*steps_, record_, machine_.nowMs());
}

// A link lost leaves it to the reconnection; a settle sees the loss itself.
void LeftOperation::endedUnheard(MachineOperations::Ending how) {
  if (how == MachineOperations::Ending::LinkLost && !steps_) forget();
}

void LeftOperation::stateChanged(std::uint8_t CurrentState) {
  // While a call settles, its steps act on what the machine does: a state
  // raised may be older than the state read, and a machine that stood
  // stopped during a stop's reply ignored it. It is taken at the time it
  // comes: one that comes at the bound decides no step past it.
  if (steps_) {
    steps_->at(machine_.nowMs());
    steps_->passedThrough(CurrentState);
    return steps_->look(machine_.state(), machine_.eventsQueued());
  }
  // Once it ended, or the machine rested after it, what the machine takes
  // is another till's sale's.
  if (CurrentState == wire::kStateAccepting && !owedStop_ && record_.runsAtTheMachine()) stopUnawaited();
}

void LeftOperation::stopUnawaited() {
  const int generation = generation_;
  const auto ended = [this, generation](bool refused) {
    if (generation != generation_) return;
    owedStop_ = false;
    if (steps_) steps_->owedStopEnded(refused);
  };
  if (machine_.sendUnawaited(Unawaited::Disable, [this, generation, ended](UnawaitedEnd end) {
        if (end == UnawaitedEnd::Accepted)
          discardInTurn({Unawaited::DiscardOperation, Unawaited::DiscardPayOperation}, generation,
                        [ended] { ended(false); });
        else
          ended(end == UnawaitedEnd::Refused);
      }))
    owedStop_ = true;
}

void LeftOperation::discardInTurn(std::vector<Unawaited> discards, int generation, std::function<void()> ended) {
  // A stop's reply may come after ours ended at the machine and another
  // till's sale began there: that sale is not ours to drop. Nor is what a
  // new link finds, once ours was forgotten with the link it was left on.
  while (!discards.empty() && generation == generation_ && !record_.holdsAnothers(machine_.state())) {
    const Unawaited next = discards.front();
    discards.erase(discards.begin());
    if (machine_.sendUnawaited(
            next, [this, discards, generation, ended](UnawaitedEnd) { discardInTurn(discards, generation, ended); }))
      return;
  }
  ended();
}

Settle::State LeftOperation::settle(bool discard) {
  if (!left_) return Settle::State::Ended;
  // A new link forgets the numbers, and the reconnection tells what the
  // machine holds.
  if (!record_.current()) {
    forget();
    return Settle::State::Ended;
  }
  // One the machine rested after has ended there as surely as one whose end
  // came: nothing is read or stopped for it, since the machine may run
  // another till's sale by now. Its end is still waited for when a frame of
  // it was lost: only the end tells what that frame carried.
  // A call waited for that end already with the machine at rest: the end
  // may never come, and waiting again would cost every call its bound.
  Settle::Known known = settleFromRecord::known(record_);
  known.frameLost = known.frameLost && !waitedAtRest_;
  Settle steps(Settle::Kind::Left, known);
  if (owedStop_) steps.owedStopSent();
  steps_ = &steps;
  steps.begin(discard, machine_.state(), machine_.eventsQueued(), machine_.nowMs());
  while (!steps.over()) carryOut(steps);
  steps_ = nullptr;
  const Settle::State exit = steps.state();
  switch (exit) {
    case Settle::State::Unended:
      if (!record_.runsAtTheMachine()) waitedAtRest_ = true;
      return exit;
    case Settle::State::Ended:
      if (const MachineOperations::Operation* ended = record_.current(); ended && !ended->endHeard) machine_.restSeen();
      machine_.moneyMoved();
      break;
    default:
      break;
  }
  forget();
  return exit;
}

// Each step ends within its commands' reply waits, or at once when the
// link ends; the waiting steps take one slice, during which the machine's
// events are raised. What the machine stands at, and the bound, are looked
// at after every step, before the next is chosen.
void LeftOperation::carryOut(Settle& steps) {
  switch (steps.state()) {
    case Settle::State::AwaitingOwedStop:
    case Settle::State::AwaitingEnd:
      machine_.wait();
      return look(steps);
    case Settle::State::Reading: {
      const bool read = readBalance();
      look(steps);
      const MachineOperations::Operation* operation = record_.current();
      return steps.balanceRead(read && operation ? std::optional(operation->took) : std::nullopt);
    }
    case Settle::State::Stopping: {
      const bool accepted = machine_.stop(steps.boundAtMs());
      look(steps);
      return steps.stopEnded(accepted);
    }
    case Settle::State::Resetting: {
      // Sent without a reply wait of its own: a machine deaf to it would
      // hold the call for the Reset's whole wait, past the bound.
      const auto replied = std::make_shared<bool>(false);
      if (machine_.sendUnawaited(Unawaited::Reset, [replied](UnawaitedEnd) { *replied = true; }))
        while (!*replied && !steps.boundReached() && machine_.state() != wire::kStateOff) {
          machine_.wait();
          look(steps);
        }
      look(steps);
      return steps.resetEnded();
    }
    case Settle::State::Telling: {
      // The figure as the box comes up: what comes while it is read is told
      // by the next settle.
      const std::int32_t figure = steps.figure();
      record_.told(figure);
      machine_.tellBalance(figure);
      look(steps);
      return steps.told(figure);
    }
    case Settle::State::Discarding:
      // What the machine holds once ours has ended there is another till's,
      // and not ours to drop. Named by its own number, as the read: one
      // whose number no event told is dropped only from a machine at rest.
      if (const std::uint8_t number = ownNumber();
          !record_.holdsAnothers(machine_.state()) && (number != 0 || machine_.state() == wire::kStateAtRest))
        machine_.discard(number != 0 ? number : 255);
      look(steps);
      return steps.discarded();
    default:
      return;
  }
}

// Ours may have rested at the machine while the steps waited (for the owed
// stop, say): what the machine runs after that rest is another till's.
void LeftOperation::look(Settle& steps) {
  settleFromRecord::look(steps, record_, machine_.nowMs(), machine_.state(), machine_.eventsQueued());
}

void LeftOperation::forget() {
  left_ = false;
  owedStop_ = false;
  waitedAtRest_ = false;
  ++generation_;
  machine_.unfollow();
}

}  // namespace lumo
