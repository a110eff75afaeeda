#include "payment/core/Settle.h"

#include <algorithm>

#include "wire/MachineStates.h"

namespace lumo {

Settle::Settle(Kind kind, Known known) : kind_(kind), took_(known.took), gaveBack_(known.gaveBack), told_(known.told) {
  endHeard_ = known.endHeard;
}

void Settle::begin(bool discard, std::uint8_t machineState, bool eventsQueued, double nowMs) {
  discard_ = discard;
  machine_ = machineState;
  queued_ = eventsQueued;
  now_ = lastWord_ = nowMs;
  // The window's own stop has just gone out: the machine shows whether it
  // took it, unless it stood stopped, where a stop is ignored.
  stopAccepted_ = kind_ == Kind::Stopped && machineState != wire::kStateStopped;
  decide();
}

void Settle::at(double nowMs) {
  now_ = std::max(now_, nowMs);
  if (now_ - lastWord_ >= kBoundMs) bound_ = true;
  if (stopRefusedAt_ && now_ - *stopRefusedAt_ >= kStopPauseMs) stopRefusedAt_.reset();
  decideIfWaiting();
}

void Settle::look(std::uint8_t machineState, bool eventsQueued) {
  // A stopped machine ignores a stop: one that takes money again after it
  // is stopped again.
  if (machineState == wire::kStateStopped) stopAccepted_ = false;
  machine_ = machineState;
  queued_ = eventsQueued;
  decideIfWaiting();
}

void Settle::word() {
  // Once reached, the bound stays reached: the words that come while the
  // box is up are told by the next settle.
  if (!bound_) lastWord_ = now_;
}

void Settle::heardIn(std::int32_t took) {
  took_ = std::max(took_, took);
  word();
  decideIfWaiting();
}

void Settle::heardOut(std::int32_t gaveBack) {
  gaveBack_ = std::max(gaveBack_, gaveBack);
  word();
  decideIfWaiting();
}

void Settle::heardEnd(std::int32_t took) {
  took_ = std::max(took_, took);
  endHeard_ = true;
  word();
  decideIfWaiting();
}

void Settle::owedStopSent() { owedStop_ = true; }

void Settle::owedStopEnded() {
  owedStop_ = false;
  decideIfWaiting();
}

void Settle::balanceRead(std::optional<std::int32_t> took) {
  read_ = true;
  if (took) took_ = std::max(took_, *took);
  decide();
}

void Settle::stopEnded(bool accepted) {
  stopAccepted_ = accepted;
  if (accepted)
    stopRefusedAt_.reset();
  else
    stopRefusedAt_ = now_;
  decide();
}

void Settle::resetEnded() {
  reset_ = true;
  decide();
}

void Settle::told(std::int32_t figure) {
  told_ = figure;
  toldInThisSettle_ = true;
  decide();
}

void Settle::discarded() {
  discarded_ = true;
  decide();
}

bool Settle::ended() const { return endHeard_ || (machine_ == wire::kStateAtRest && !queued_); }

bool Settle::mayStop() const { return wire::movingMoney(machine_) && !stopAccepted_ && !stopRefusedAt_; }

void Settle::decideIfWaiting() {
  if (waiting()) decide();
}

void Settle::decide() {
  const bool left = kind_ == Kind::Left;
  const bool untold = left && figure() > 0 && told_ != figure();
  if (machine_ == wire::kStateOff && !endHeard_) {
    state_ = State::LinkClosed;
  } else if (owedStop_ && !bound_) {
    state_ = State::AwaitingOwedStop;
  } else if (left && !read_ && !endHeard_) {
    state_ = State::Reading;
  } else if (ended()) {
    state_ = untold ? State::Telling : left && discard_ && !discarded_ ? State::Discarding : State::Ended;
  } else if (bound_) {
    state_ = untold && !toldInThisSettle_ ? State::Telling : State::Unended;
  } else if (mayStop()) {
    // The state read is the latest, also with events still to be raised.
    state_ = State::Stopping;
  } else if (queued_) {
    state_ = State::AwaitingEnd;
  } else if (left && machine_ == wire::kStateStopped && !reset_) {
    state_ = State::Resetting;
  } else {
    state_ = State::AwaitingEnd;
  }
}

}  // namespace lumo
