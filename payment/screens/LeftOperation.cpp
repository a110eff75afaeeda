#include "payment/screens/LeftOperation.h"

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/screens/OperationWindow.h"
#include "payment/windows/FondoEspera.h"
#include "platform/clock/Clock.h"
#include "platform/forms/Wait.h"
#include "wire/MachineStates.h"

namespace lumo {

namespace {

// The longest a settle waits for the left operation's end without hearing
// anything of it, as a window's settle waits for a machine that ignores
// its stops.
constexpr double kBoundMs = 30000;
// The client raises what it read every 50 ms while nothing waits.
constexpr int kSliceMs = 50;

bool holdsAnOperation(std::uint8_t state) { return state != wire::kStateOff && state != wire::kStateAtRest; }

}  // namespace

void LeftOperation::windowReturned(std::uint8_t operation) {
  // The window began an operation of its own after the settled one.
  settled_ = 0;
  if (!holdsAnOperation(DG_.TW->State())) return;
  // ValueIN is also the name of a method.
  using ValueEvent = void (tw::_TWarden::*)(std::int32_t, std::int32_t, std::uint8_t);
  if (!steps_) {
    steps_.emplace(operation, 0);
    watch_ = {QObject::connect(DG_.TW, &tw::_TWarden::StateChange,
                               [this](std::uint8_t CurrentState, std::uint8_t) { stateChanged(CurrentState); }),
              QObject::connect(DG_.TW, static_cast<ValueEvent>(&tw::_TWarden::ValueIN),
                               [this](std::int32_t CurrentValue, std::int32_t, std::uint8_t Operation) {
                                 lastHeardMs_ = platform::clock::monotonicMs();
                                 steps_->heardValue(CurrentValue, Operation);
                               }),
              QObject::connect(DG_.TW, &tw::_TWarden::Disabled,
                               [this](std::int32_t, const std::string&, std::int32_t CurrentValue, std::int32_t,
                                      std::uint8_t, std::uint8_t Operation) {
                                 lastHeardMs_ = platform::clock::monotonicMs();
                                 steps_->heardEnd(CurrentValue, Operation);
                               })};
  }
  std::int32_t balance = 0;
  if (DG_.TW->ValueIN(balance, 255)) steps_->heardValue(balance, 0);
}

void LeftOperation::stateChanged(std::uint8_t CurrentState) {
  lastHeardMs_ = platform::clock::monotonicMs();
  // While a call settles, its steps act on what the machine does.
  if (settling_) return;
  if (CurrentState == wire::kStateOff) return forget();
  if (CurrentState == wire::kStateAccepting && !steps_->owedStopOnWire()) stopUnawaited();
}

void LeftOperation::stopUnawaited() {
  const int generation = generation_;
  const auto ended = [this, generation] {
    if (steps_ && generation == generation_) steps_->owedStopEnded();
  };
  if (DG_.TW->sendUnawaited(Unawaited::Disable, [this, ended](bool accepted) {
        if (accepted)
          discardInTurn({Unawaited::DiscardOperation, Unawaited::DiscardPayOperation}, ended);
        else
          ended();
      }))
    steps_->owedStopSent();
}

void LeftOperation::discardInTurn(std::vector<Unawaited> discards, std::function<void()> ended) {
  while (!discards.empty()) {
    const Unawaited next = discards.front();
    discards.erase(discards.begin());
    if (DG_.TW->sendUnawaited(next, [this, discards, ended](bool) { discardInTurn(discards, ended); })) return;
  }
  ended();
}

bool LeftOperation::settle(bool discard) {
  if (!steps_) return true;
  LeftSettle& steps = *steps_;
  tw::_TWarden& TW = *DG_.TW;
  settling_ = true;
  lastHeardMs_ = platform::clock::monotonicMs();
  steps.begin(discard, TW.State(), TW.eventsQueued());
  while (!steps.over()) carryOut(steps);
  settling_ = false;
  switch (steps.state()) {
    case LeftSettle::State::Unended:
      return false;
    case LeftSettle::State::Ended:
      settled_ = steps.operation();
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
// events are raised. What the machine stands at is looked at after every
// step, before the next is chosen.
void LeftOperation::carryOut(LeftSettle& steps) {
  tw::_TWarden& TW = *DG_.TW;
  switch (steps.state()) {
    case LeftSettle::State::AwaitingOwedStop:
    case LeftSettle::State::AwaitingEnd:
      platform::forms::waitForMessages(kSliceMs);
      if (platform::clock::monotonicMs() - lastHeardMs_ > kBoundMs) steps.boundReached();
      return look();
    case LeftSettle::State::Reading: {
      std::int32_t balance = 0;
      const bool read = TW.ValueIN(balance, 255);
      look();
      return steps.balanceRead(read ? std::optional(balance) : std::nullopt);
    }
    case LeftSettle::State::Stopping: {
      const bool accepted = stopMachineOperation(TW);
      look();
      return steps.stopEnded(accepted);
    }
    case LeftSettle::State::Resetting:
      TW.Reset();
      look();
      return steps.resetEnded();
    case LeftSettle::State::Telling:
      tellBalance(DG_, steps.balance());
      look();
      return steps.told();
    case LeftSettle::State::Discarding:
      TW.DiscardOperation(255);
      TW.DiscardPayOperation();
      look();
      return steps.discarded();
    default:
      return;
  }
}

void LeftOperation::look() { steps_->look(DG_.TW->State(), DG_.TW->eventsQueued()); }

void LeftOperation::forget() {
  steps_.reset();
  ++generation_;
  watch_.release();
}

}  // namespace lumo
