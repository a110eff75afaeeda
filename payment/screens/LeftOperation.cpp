#include "payment/screens/LeftOperation.h"

#include <memory>
#include <optional>

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/MachineOperations.h"
#include "payment/screens/OperationWindow.h"
#include "payment/windows/FondoEspera.h"
#include "payment/windows/OperationFeed.h"
#include "platform/clock/Clock.h"
#include "platform/forms/Wait.h"
#include "wire/MachineStates.h"

namespace lumo {

namespace {

// The client raises what it read every 50 ms while nothing waits.
constexpr int kSliceMs = 50;

}  // namespace

void LeftOperation::windowReturned() {
  if (left_ || !DG_.operations.open() || !wire::holdsAnOperation(DG_.TW->State())) return;
  left_ = true;
  watch_ = {QObject::connect(DG_.TW, &tw::_TWarden::StateChange,
                             [this](std::uint8_t CurrentState, std::uint8_t) { stateChanged(CurrentState); })};
  watch_.add(
      DG_.feed->follow(OperationFeed::From::Current, DG_.TW,
                       {.valueIn = [this](auto...) { heard(&Settle::heardIn, DG_.operations.current()->took); },
                        .valueOut = [this](auto...) { heard(&Settle::heardOut, DG_.operations.current()->gaveBack); },
                        // The client's end for a coin's frame it could not
                        // decode ends nothing: the machine's end is still to come.
                        .end =
                            [this](auto...) {
                              if (DG_.operations.current()->endHeard)
                                heard(&Settle::heardEnd, DG_.operations.current()->took);
                            },
                        // A link lost leaves it to the reconnection; a settle
                        // sees the loss itself.
                        .endedUnheard =
                            [this](MachineOperations::Ending how) {
                              if (how == MachineOperations::Ending::LinkLost && !steps_) forget();
                            }}));
  // Once ours rested at the machine (within the window's quiet second,
  // say), what the machine holds is another till's sale: nothing to read.
  readBalance();
}

std::uint8_t LeftOperation::ownNumber() const {
  const MachineOperations::Operation* operation = DG_.operations.current();
  return operation ? operation->number : 0;
}

bool LeftOperation::readBalance() {
  // Asked by its own number: what the machine runs may be another till's
  // sale that our link has not told of yet (a slow link), and the machine
  // answers "the one running now" with that sale's money. One whose number
  // no event told is nobody's to read.
  std::int32_t balance = 0;
  const std::uint8_t number = ownNumber();
  if (number == 0 || !DG_.operations.runsAtTheMachine() || !DG_.TW->ValueIN(balance, number)) return false;
  DG_.operations.read(balance);
  return true;
}

void LeftOperation::heard(void (Settle::*word)(std::int32_t), std::int32_t value) {
  if (!steps_) return;  // between calls the record keeps it
  steps_->at(platform::clock::monotonicMs());
  (steps_->*word)(value);
}

void LeftOperation::stateChanged(std::uint8_t CurrentState) {
  // While a call settles, its steps act on what the machine does: a state
  // raised may be older than the state read, and a machine that stood
  // stopped during a stop's reply ignored it.
  if (steps_) {
    steps_->passedThrough(CurrentState);
    return steps_->look(DG_.TW->State(), DG_.TW->eventsQueued());
  }
  // Once it ended, or the machine rested after it, what the machine takes
  // is another till's sale's.
  if (CurrentState == wire::kStateAccepting && !owedStop_ && DG_.operations.runsAtTheMachine()) stopUnawaited();
}

void LeftOperation::stopUnawaited() {
  const int generation = generation_;
  const auto ended = [this, generation](bool refused) {
    if (generation != generation_) return;
    owedStop_ = false;
    if (steps_) steps_->owedStopEnded(refused);
  };
  if (DG_.TW->sendUnawaited(Unawaited::Disable, [this, ended](UnawaitedEnd end) {
        if (end == UnawaitedEnd::Accepted)
          discardInTurn({Unawaited::DiscardOperation, Unawaited::DiscardPayOperation}, [ended] { ended(false); });
        else
          ended(end == UnawaitedEnd::Refused);
      }))
    owedStop_ = true;
}

void LeftOperation::discardInTurn(std::vector<Unawaited> discards, std::function<void()> ended) {
  // A stop's reply may come after ours ended at the machine and another
  // till's sale began there: that sale is not ours to drop.
  while (!discards.empty() && !DG_.operations.holdsAnothers(DG_.TW->State())) {
    const Unawaited next = discards.front();
    discards.erase(discards.begin());
    if (DG_.TW->sendUnawaited(next, [this, discards, ended](UnawaitedEnd) { discardInTurn(discards, ended); })) return;
  }
  ended();
}

bool LeftOperation::settle(bool discard) {
  if (!left_) return true;
  MachineOperations& record = DG_.operations;
  // A new link forgets the numbers, and the reconnection tells what the
  // machine holds.
  if (!record.current()) {
    forget();
    return true;
  }
  const MachineOperations::Operation& operation = *record.current();
  // One the machine rested after has ended there as surely as one whose end
  // came: nothing is read or stopped for it, since the machine may run
  // another till's sale by now.
  Settle steps(Settle::Kind::Left,
               {operation.took, operation.gaveBack, operation.told, operation.endHeard || !record.runsAtTheMachine()});
  if (owedStop_) steps.owedStopSent();
  steps_ = &steps;
  steps.begin(discard, DG_.TW->State(), DG_.TW->eventsQueued(), platform::clock::monotonicMs());
  while (!steps.over()) carryOut(steps);
  steps_ = nullptr;
  switch (steps.state()) {
    case Settle::State::Unended:
      return false;
    case Settle::State::Ended:
      if (const MachineOperations::Operation* ended = record.current(); ended && !ended->endHeard) DG_.feed->restSeen();
      DG_.refreshAfterMoneyMoved();
      break;
    default:
      break;
  }
  forget();
  return true;
}

// Each step ends within its commands' reply waits, or at once when the
// link ends; the waiting steps take one slice, during which the machine's
// events are raised. What the machine stands at, and the bound, are looked
// at after every step, before the next is chosen.
void LeftOperation::carryOut(Settle& steps) {
  tw::_TWarden& TW = *DG_.TW;
  switch (steps.state()) {
    case Settle::State::AwaitingOwedStop:
    case Settle::State::AwaitingEnd:
      platform::forms::waitForMessages(kSliceMs);
      return look(steps);
    case Settle::State::Reading: {
      const bool read = readBalance();
      look(steps);
      const MachineOperations::Operation* operation = DG_.operations.current();
      return steps.balanceRead(read && operation ? std::optional(operation->took) : std::nullopt);
    }
    case Settle::State::Stopping: {
      bool accepted = false;
      {
        const WaitsEndBy bound(TW, steps.boundAtMs());
        accepted = stopMachineOperation(TW);
      }
      look(steps);
      return steps.stopEnded(accepted);
    }
    case Settle::State::Resetting: {
      // Sent without a reply wait of its own: a machine deaf to it would
      // hold the call for the Reset's whole wait, past the bound.
      const auto replied = std::make_shared<bool>(false);
      if (TW.sendUnawaited(Unawaited::Reset, [replied](UnawaitedEnd) { *replied = true; }))
        while (!*replied && !steps.boundReached() && TW.State() != wire::kStateOff) {
          platform::forms::waitForMessages(kSliceMs);
          look(steps);
        }
      look(steps);
      return steps.resetEnded();
    }
    case Settle::State::Telling: {
      // The figure as the box comes up: what comes while it is read is told
      // by the next settle.
      const std::int32_t figure = steps.figure();
      DG_.operations.told(figure);
      tellBalance(DG_, figure);
      look(steps);
      return steps.told(figure);
    }
    case Settle::State::Discarding:
      // What the machine holds once ours has ended there is another till's,
      // and not ours to drop.
      // Named by its own number, as the read: one whose number no event
      // told is dropped only from a machine at rest.
      if (const std::uint8_t number = ownNumber();
          !DG_.operations.holdsAnothers(TW.State()) && (number != 0 || TW.State() == wire::kStateAtRest)) {
        TW.DiscardOperation(number != 0 ? number : 255);
        TW.DiscardPayOperation();
      }
      look(steps);
      return steps.discarded();
    default:
      return;
  }
}

void LeftOperation::look(Settle& steps) {
  steps.at(platform::clock::monotonicMs());
  // Ours rested at the machine while the steps waited (for the owed stop,
  // say): what the machine runs after that rest is another till's.
  if (!DG_.operations.runsAtTheMachine()) steps.endedAtTheMachine();
  steps.look(DG_.TW->State(), DG_.TW->eventsQueued());
}

void LeftOperation::forget() {
  left_ = false;
  owedStop_ = false;
  ++generation_;
  watch_.release();
}

}  // namespace lumo
