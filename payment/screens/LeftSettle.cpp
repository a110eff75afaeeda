/*
 * Works out the next step of a settle from flags alone: what is heard and each finished step are
 * noted in fields, and decide() then derives the state anew from all of them. Things heard move
 * the state only while it is a waiting one, so a step being carried out is not swapped under its
 * driver; that step's own ending decides instead. begin() clears what belongs to one settle, while
 * the balance, the end heard, an owed stop and the amount last told carry over to the next.
 */
#include "payment/screens/LeftSettle.h"

#include <algorithm>

#include "wire/MachineStates.h"

namespace lumo {

namespace {

bool movesMoney(std::uint8_t state) {
  return state == wire::kStateAccepting || state == wire::kStateReturning || state == wire::kStateMoving;
}

}  // namespace

LeftSettle::LeftSettle(std::uint8_t operation, std::int32_t balance) : operation_(operation), balance_(balance) {}

void LeftSettle::begin(bool discard, std::uint8_t machineState, bool eventsQueued) {
  discard_ = discard;
  machine_ = machineState;
  queued_ = eventsQueued;
  read_ = false;
  stopAccepted_ = false;
  reset_ = false;
  bound_ = false;
  toldInThisSettle_ = false;
  discarded_ = false;
  decide();
}

void LeftSettle::look(std::uint8_t machineState, bool eventsQueued) {
  // A stopped machine ignores a stop: one that takes money again after it
  // is stopped again.
  if (machineState == wire::kStateStopped) stopAccepted_ = false;
  machine_ = machineState;
  queued_ = eventsQueued;
  decideIfWaiting();
}

// The machine numbers its operations: an event of another number is not
// this operation's. Until one tells its number, only this one can be open,
// since nothing else begins while it is left.
bool LeftSettle::ours(std::uint8_t operation) {
  if (operation == 0) return true;
  // With 0 known, a first event numbered 7 makes 7 the number, and a later 8 is refused.
  if (operation_ == 0) operation_ = operation;
  return operation == operation_;
}

void LeftSettle::heardValue(std::int32_t value, std::uint8_t operation) {
  if (!ours(operation)) return;
  balance_ = std::max(balance_, value);
  decideIfWaiting();
}

void LeftSettle::heardEnd(std::int32_t value, std::uint8_t operation) {
  if (!ours(operation)) return;
  balance_ = std::max(balance_, value);
  endHeard_ = true;
  decideIfWaiting();
}

void LeftSettle::owedStopSent() { owedStop_ = true; }

void LeftSettle::owedStopEnded() {
  owedStop_ = false;
  decideIfWaiting();
}

void LeftSettle::boundReached() {
  bound_ = true;
  decideIfWaiting();
}

void LeftSettle::balanceRead(std::optional<std::int32_t> value) {
  // A read without a value counts as made too, or decide() would choose Reading again and again.
  read_ = true;
  if (value) balance_ = std::max(balance_, *value);
  decide();
}

void LeftSettle::stopEnded(bool accepted) {
  stopAccepted_ = accepted;
  decide();
}

void LeftSettle::resetEnded() {
  reset_ = true;
  decide();
}

void LeftSettle::told() {
  told_ = balance_;
  toldInThisSettle_ = true;
  decide();
}

void LeftSettle::discarded() {
  discarded_ = true;
  decide();
}

bool LeftSettle::ended() const { return endHeard_ || (machine_ == wire::kStateAtRest && !queued_); }

void LeftSettle::decideIfWaiting() {
  if (waiting()) decide();
}

void LeftSettle::decide() {
  const bool untold = balance_ > 0 && told_ != balance_;
  // An end already heard outlives the link: its balance can still be told.
  if (machine_ == wire::kStateOff && !endHeard_) {
    state_ = State::LinkClosed;
  } else if (owedStop_) {
    state_ = State::AwaitingOwedStop;
  } else if (!read_ && !endHeard_) {
    state_ = State::Reading;
  } else if (ended()) {
    state_ = untold ? State::Telling : discard_ && !discarded_ ? State::Discarding : State::Ended;
  } else if (queued_) {
    state_ = State::AwaitingEnd;
  } else if (bound_) {
    state_ = untold && !toldInThisSettle_ ? State::Telling : State::Unended;
  } else if (movesMoney(machine_) && !stopAccepted_) {
    // A refused stop leaves the flag false, so Stopping is chosen again until the bound, tested
    // above, ends the attempts.
    state_ = State::Stopping;
  } else if (machine_ == wire::kStateStopped && !reset_) {
    state_ = State::Resetting;
  } else {
    state_ = State::AwaitingEnd;
  }
}

}  // namespace lumo
