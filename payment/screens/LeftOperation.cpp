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

LeftOperation::~LeftOperation() { QObject::disconnect(watch_); }

void LeftOperation::windowReturned() {
  if (!holdsAnOperation(DG_.TW->State())) return;
  if (!left_)
    watch_ = QObject::connect(DG_.TW, &tw::_TWarden::StateChange,
                              [this](std::uint8_t CurrentState, std::uint8_t) { stateChanged(CurrentState); });
  left_ = true;
  readBalance();
}

void LeftOperation::stateChanged(std::uint8_t CurrentState) {
  if (CurrentState == wire::kStateOff) return forget();
  if (CurrentState != wire::kStateAccepting) return;
  readBalance();
  stopMachineOperation(*DG_.TW);
}

void LeftOperation::readBalance() {
  std::int32_t balance = 0;
  if (DG_.TW->ValueIN(balance, 255)) balance_ = balance;
}

void LeftOperation::settle(bool discard) {
  if (!left_) return;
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

void LeftOperation::waitForItsEnd() {
  const tw::_TWarden& TW = *DG_.TW;
  const double start = platform::clock::monotonicMs();
  while ((TW.eventsQueued() || movingMoney(TW.State())) && platform::clock::monotonicMs() - start < kEndWaitMs)
    platform::forms::waitForMessages(kSliceMs);
}

void LeftOperation::forget() {
  left_ = false;
  balance_ = 0;
  QObject::disconnect(watch_);
}

}  // namespace lumo
