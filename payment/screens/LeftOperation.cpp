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

// The longest the next operation waits for the stopped operation's end to
// come and be raised: the stop's own reply wait.
constexpr double kEndWaitMs = 10000;
// The client raises what it read every 50 ms while nothing waits.
constexpr int kSliceMs = 50;

bool holdsAnOperation(std::uint8_t state) { return state != wire::kStateOff && state != wire::kStateAtRest; }

}  // namespace

void LeftOperation::windowReturned() {
  if (!holdsAnOperation(DG_.TW->State())) return;
  // ValueIN is also the name of a method.
  using ValueEvent = void (tw::_TWarden::*)(std::int32_t, std::int32_t, std::uint8_t);
  if (!left_)
    watch_ = {
        QObject::connect(DG_.TW, &tw::_TWarden::StateChange,
                         [this](std::uint8_t CurrentState, std::uint8_t) { stateChanged(CurrentState); }),
        QObject::connect(DG_.TW, static_cast<ValueEvent>(&tw::_TWarden::ValueIN),
                         [this](std::int32_t CurrentValue, std::int32_t, std::uint8_t) { balance_ = CurrentValue; })};
  left_ = true;
  readBalance();
}

void LeftOperation::stateChanged(std::uint8_t CurrentState) {
  if (CurrentState == wire::kStateOff) return forget();
  if (CurrentState == wire::kStateAccepting && !stopping_) stopUnawaited();
}

void LeftOperation::stopUnawaited() {
  stopping_ = DG_.TW->sendUnawaited(Unawaited::Disable, [this](bool accepted) {
    if (accepted)
      discardInTurn({Unawaited::DiscardOperation, Unawaited::DiscardPayOperation});
    else
      stopping_ = false;
  });
}

void LeftOperation::discardInTurn(std::vector<Unawaited> discards) {
  while (!discards.empty()) {
    const Unawaited next = discards.front();
    discards.erase(discards.begin());
    if (DG_.TW->sendUnawaited(next, [this, discards](bool) { discardInTurn(discards); })) return;
  }
  stopping_ = false;
}

void LeftOperation::readBalance() {
  std::int32_t balance = 0;
  if (DG_.TW->ValueIN(balance, 255)) balance_ = balance;
}

void LeftOperation::settle(bool discard) {
  if (!left_) return;
  waitForTheStop();
  tw::_TWarden& TW = *DG_.TW;
  if (TW.State() == wire::kStateOff) return forget();
  if (holdsAnOperation(TW.State())) readBalance();
  if (TW.State() == wire::kStateAccepting) stopMachineOperation(TW);
  if (balance_ > 0) tellBalance(DG_, balance_);
  if (discard) {
    TW.DiscardOperation(255);
    TW.DiscardPayOperation();
  }
  waitForItsEnd();
  DG_.refreshAfterMoneyMoved();
  forget();
}

// Each of the stop's commands ends within its own reply wait, or at once
// when the link ends; meanwhile the machine's events go on being raised.
void LeftOperation::waitForTheStop() {
  while (stopping_) platform::forms::waitForMessages(kSliceMs);
}

void LeftOperation::waitForItsEnd() {
  const tw::_TWarden& TW = *DG_.TW;
  const double start = platform::clock::monotonicMs();
  while ((TW.eventsQueued() || movingMoney(TW.State())) && platform::clock::monotonicMs() - start < kEndWaitMs)
    platform::forms::waitForMessages(kSliceMs);
}

void LeftOperation::forget() {
  left_ = false;
  balance_ = 0;
  watch_.release();
}

}  // namespace lumo
