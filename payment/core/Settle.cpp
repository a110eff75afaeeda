#include "payment/core/Settle.h"

#include <algorithm>

#include "wire/MachineStates.h"

namespace lumo {

Settle::Settle(Kind kind, Known known) : kind_(kind), took_(known.took), gaveBack_(known.gaveBack), told_(known.told) {
  endHeard_ = known.endHeard;
  rested_ = known.rested;
  frameLost_ = known.frameLost;
}

void Settle::begin(bool discard, std::uint8_t machineState, bool eventsQueued, double nowMs) {
  discard_ = discard;
  machine_ = machineState;
  queued_ = eventsQueued;
  now_ = lastWord_ = nowMs;
  // What a call before did is that call's: this one reads, resets, tells
  // and discards afresh, within a bound of its own.
  read_ = reset_ = bound_ = toldInThisSettle_ = discarded_ = false;
  stopRefusedAt_.reset();
  // The window's own stop has just gone out: the machine shows whether it
  // took it, unless it stood stopped, where a stop is ignored.
  stopAccepted_ = kind_ == Kind::Stopped && machineState != wire::kStateStopped;
  stoppedSinceStop_ = false;
  // A window's operation may still tell its end for a quiet second.
  quiet_ = kind_ == Kind::Left;
  decide();
}

void Settle::at(double nowMs) {
  now_ = std::max(now_, nowMs);
  if (now_ - lastWord_ >= kBoundMs) bound_ = true;
  if (stopRefusedAt_ && now_ - *stopRefusedAt_ >= kStopPauseMs) stopRefusedAt_.reset();
  decideIfWaiting();
}

void Settle::passedThrough(std::uint8_t machineState) {
  // A stopped machine ignores a stop: one that takes money again after it
  // is stopped again, also when it stood stopped while the stop's reply
  // was awaited.
  if (machineState == wire::kStateStopped) {
    stopAccepted_ = false;
    stoppedSinceStop_ = true;
  }
}

void Settle::look(std::uint8_t machineState, bool eventsQueued, bool quiet) {
  passedThrough(machineState);
  machine_ = machineState;
  queued_ = eventsQueued;
  quiet_ = quiet;
  decideIfWaiting();
}

void Settle::word() {
  // Once reached, the bound stays reached: the words that come while the
  // box is up are told by the next settle.
  if (!bound_) lastWord_ = now_;
}

void Settle::heardIn(std::int32_t took) {
  took_ = took;
  word();
  decideIfWaiting();
}

void Settle::heardOut(std::int32_t gaveBack) {
  gaveBack_ = gaveBack;
  word();
  decideIfWaiting();
}

void Settle::heardEnd(std::int32_t took) {
  took_ = took;
  endHeard_ = true;
  word();
  decideIfWaiting();
}

void Settle::endedAtTheMachine() {
  rested_ = true;
  decideIfWaiting();
}

void Settle::frameLost() {
  frameLost_ = true;
  decideIfWaiting();
}

void Settle::owedStopSent() { owedStop_ = true; }

void Settle::owedStopEnded(bool refused) {
  owedStop_ = false;
  // A machine that said no to a stop is not asked again at once. One that
  // never answered it may never have had it, and has had the stop's whole
  // reply wait to take the customer's coins: the settle's own goes now.
  if (refused) stopRefusedAt_ = now_;
  decideIfWaiting();
}

void Settle::balanceRead(std::optional<std::int32_t> took) {
  read_ = true;
  if (took) took_ = *took;
  decide();
}

void Settle::stopEnded(bool accepted) {
  stopAccepted_ = accepted && !stoppedSinceStop_;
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

bool Settle::ended() const {
  // The money of a frame not decoded reaches the record only with the end,
  // which may come after the rest.
  if (endHeard_ || frameLost_) return endHeard_;
  // A window's own hears out what the client holds of it, and a quiet
  // second after the rest, in which a late end still comes (a given-up
  // sale the machine completed all the same ends as that end says).
  if (kind_ == Kind::Stopped) return (rested_ || machine_ == wire::kStateAtRest) && !queued_ && quiet_;
  return rested_ || (machine_ == wire::kStateAtRest && !queued_ && quiet_);
}

// Once the machine rested after it, what the machine takes is another
// till's sale's: not the settle's to stop.
bool Settle::mayStop() const { return !rested_ && wire::movingMoney(machine_) && !stopAccepted_ && !stopRefusedAt_; }

void Settle::decideIfWaiting() {
  if (nothingOut()) decide();
}

void Settle::decide() {
  const bool left = kind_ == Kind::Left;
  const bool untold = left && figure() > 0 && told_ != figure();
  if (machine_ == wire::kStateOff && !endHeard_) {
    state_ = State::LinkClosed;
  } else if (owedStop_ && !bound_) {
    state_ = State::AwaitingOwedStop;
  } else if (left && !read_ && !endHeard_ && !rested_) {
    state_ = State::Reading;
  } else if (ended()) {
    state_ = untold ? State::Telling : left && discard_ && !discarded_ ? State::Discarding : State::Ended;
  } else if (queued_) {
    // Raised first, also once the bound is reached: the end may be among
    // them. The bound stays reached, so this cannot put it off.
    state_ = State::AwaitingEnd;
  } else if (bound_) {
    state_ = untold && !toldInThisSettle_ ? State::Telling : State::Unended;
  } else if (mayStop()) {
    state_ = State::Stopping;
    stoppedSinceStop_ = false;
  } else if (left && !rested_ && machine_ == wire::kStateStopped && !reset_) {
    state_ = State::Resetting;
  } else {
    state_ = State::AwaitingEnd;
  }
}

}  // namespace lumo
