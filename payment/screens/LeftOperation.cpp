#include "payment/screens/LeftOperation.h"

#include <memory>
#include <optional>

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/MachineOperations.h"
#include "payment/screens/OperationWindow.h"
#include "payment/windows/FondoEspera.h"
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
  using Whose = MachineOperations::Whose;
  const auto ours = [this](std::uint8_t Operation) { return DG_.operations.whose(Operation) == Whose::Current; };
  // ValueIN and ValueOUT are also the names of methods.
  using ValueEvent = void (tw::_TWarden::*)(std::int32_t, std::int32_t, std::uint8_t);
  watch_ = {QObject::connect(DG_.TW, &tw::_TWarden::StateChange,
                             [this](std::uint8_t CurrentState, std::uint8_t) { stateChanged(CurrentState); }),
            QObject::connect(DG_.TW, static_cast<ValueEvent>(&tw::_TWarden::ValueIN),
                             [this, ours](std::int32_t, std::int32_t, std::uint8_t Operation) {
                               if (ours(Operation)) heard(&Settle::heardIn, DG_.operations.current()->took);
                             }),
            QObject::connect(DG_.TW, static_cast<ValueEvent>(&tw::_TWarden::ValueOUT),
                             [this, ours](std::int32_t, std::int32_t, std::uint8_t Operation) {
                               if (ours(Operation)) heard(&Settle::heardOut, DG_.operations.current()->gaveBack);
                             }),
            QObject::connect(DG_.TW, &tw::_TWarden::Disabled,
                             [this, ours](std::int32_t, const std::string&, std::int32_t, std::int32_t, std::uint8_t,
                                          std::uint8_t Operation) {
                               if (ours(Operation)) heard(&Settle::heardEnd, DG_.operations.current()->took);
                             })};
  std::int32_t balance = 0;
  if (DG_.TW->ValueIN(balance, 255)) DG_.operations.read(balance);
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
  if (CurrentState == wire::kStateOff) return forget();
  if (CurrentState == wire::kStateAccepting && !owedStop_) stopUnawaited();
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
  while (!discards.empty()) {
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
  Settle steps(Settle::Kind::Left, {operation.took, operation.gaveBack, operation.told, operation.endHeard});
  if (owedStop_) steps.owedStopSent();
  steps_ = &steps;
  steps.begin(discard, DG_.TW->State(), DG_.TW->eventsQueued(), platform::clock::monotonicMs());
  while (!steps.over()) carryOut(steps);
  steps_ = nullptr;
  switch (steps.state()) {
    case Settle::State::Unended:
      return false;
    case Settle::State::Ended:
      if (!steps.endHeard()) record.endedAtRest();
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
      std::int32_t balance = 0;
      const bool read = TW.ValueIN(balance, 255);
      if (read) DG_.operations.read(balance);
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
      TW.DiscardOperation(255);
      TW.DiscardPayOperation();
      look(steps);
      return steps.discarded();
    default:
      return;
  }
}

void LeftOperation::look(Settle& steps) {
  steps.at(platform::clock::monotonicMs());
  steps.look(DG_.TW->State(), DG_.TW->eventsQueued());
}

void LeftOperation::forget() {
  left_ = false;
  owedStop_ = false;
  ++generation_;
  watch_.release();
}

}  // namespace lumo
