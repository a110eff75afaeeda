#include "payment/screens/tests/SettleDriver.h"

#include <algorithm>
#include <type_traits>
#include <vector>

#include "wire/MachineStates.h"

namespace lumo::model {

namespace {

using Command = Watcher::Command;
using Reply = ModelMachine::Reply;

// How long a box is read when the person at the till takes their time.
constexpr double kBoxReadMs = 60000;
// A wait in which nothing comes and no deadline is ahead: a settle past
// its bound (which the watcher fails).
constexpr double kQuietMs = 5000;
// The window's settle looks again a second after the last thing it heard.
constexpr double kWindowQuietMs = 1000;

MachineOperations startedCharge(bool numbered, std::int32_t told) {
  MachineOperations record;
  record.linkOpened(wire::kStateAtRest);
  record.began(MachineOperations::Kind::Takes, 0);
  // The machine's events came after the start's reply.
  record.raising(1, 1);
  if (numbered) record.valueIn(told, ModelMachine::kNumber);
  return record;
}

}  // namespace

MachineOperations::Whose feed(MachineOperations& record, const Frame& frame) {
  switch (frame.kind) {
    case Frame::Kind::In:
      record.valueIn(frame.value, frame.number);
      break;
    case Frame::Kind::Out:
      record.valueOut(frame.value, frame.number);
      break;
    case Frame::Kind::End:
      record.end(0, frame.value, frame.number);
      break;
    case Frame::Kind::LinkLost:
      return MachineOperations::Whose::Other;
    case Frame::Kind::State:
      record.state(std::uint8_t(frame.value));
      return MachineOperations::Whose::Other;
  }
  return record.whose(frame.number);
}

SettleDriver::SettleDriver(ModelMachine& machine, Choices& choices, Watcher& watcher, bool numbered, std::int32_t told)
    : machine_(machine), choices_(choices), watcher_(watcher), record_(startedCharge(numbered, told)) {}

void SettleDriver::hash(Hash& h) const {
  // The settle is plain values: its bytes are its state (stale bytes, as of
  // an optional emptied, only keep apart runs that could have been joined).
  static_assert(std::is_trivially_copyable_v<Settle>);
  h << settle_.has_value() << kind_ << lastRaisedAt_;
  if (settle_) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&*settle_);
    for (std::size_t i = 0; i < sizeof(Settle); ++i) h << bytes[i];
  }
  // The model's events carry the charge's number or 0: the record holds
  // that one operation.
  if (const auto* op = record_.current())
    h << op->number << op->ended << op->endHeard << op->took << op->gaveBack << op->told.value_or(-1)
      << (op->heldAfterItsEnd ? std::int64_t(op->heldThrough) - std::int64_t(machine_.eventsRaised()) : -1);
  h << record_.machineState() << owedStop_ << lastWord_ << stopRefusedAt_.value_or(-1);
}

void SettleDriver::at() {
  if (settle_) settle_->at(machine_.clock());
}

// Each state the client raises, as it raises it.
void SettleDriver::states() {
  for (const std::uint8_t state : machine_.reportsTaken()) {
    lastRaisedAt_ = machine_.clock();
    if (settle_ && kind_ == Settle::Kind::Stopped) {
      settle_->passedThrough(state);
      settle_->look(machine_.mirror(), machine_.queued(), false);
      continue;
    }
    if (settle_) {
      settle_->look(state, machine_.queued());
      continue;
    }
    // Between calls the object stops a machine that takes money again at
    // once, and waits for no reply, while the charge still runs there: once
    // the machine rested after it, what it takes is another till's.
    if (state == wire::kStateAccepting && !owedStop_ && machine_.linkUp() && record_.runsAtTheMachine()) {
      machine_.sendOwedStop();
      owedStop_ = true;
    }
  }
}

void SettleDriver::look() {
  states();
  if (!settle_) return;
  at();
  // The call's settle hears what the record knows of the charge's rest.
  if (kind_ == Settle::Kind::Left && !record_.runsAtTheMachine()) settle_->endedAtTheMachine();
  settle_->look(machine_.mirror(), machine_.queued(), quiet());
}

bool SettleDriver::quiet() const {
  return kind_ == Settle::Kind::Left || machine_.clock() - lastRaisedAt_ >= kWindowQuietMs;
}

void SettleDriver::raiseAll() {
  // The states came at once, before what waits in the queue is raised.
  states();
  while (const auto frame = machine_.raise()) {
    using Kind = Frame::Kind;
    using Whose = MachineOperations::Whose;
    record_.raising(machine_.eventsRaised(), machine_.eventsRead());
    const Whose whose = feed(record_, *frame);
    lastRaisedAt_ = machine_.clock();
    if (frame->kind == Kind::State) continue;
    watcher_.raised(*frame, whose);
    if (frame->kind == Kind::LinkLost) states();
    if (frame->kind == Kind::LinkLost || whose != Whose::Current) continue;
    lastWord_ = machine_.clock();
    if (!settle_) continue;  // between calls the record keeps it
    const auto* op = record_.current();
    at();
    switch (frame->kind) {
      case Kind::In:
        settle_->heardIn(op->took);
        break;
      case Kind::Out:
        settle_->heardOut(op->gaveBack);
        break;
      default:
        settle_->heardEnd(op->took);
        break;
    }
  }
  look();
}

void SettleDriver::owedStopEnded() {
  const auto reply = machine_.owedStopEnded();
  if (!reply) return;
  watcher_.replied(Command::Stop, *reply);
  const bool refused = *reply == Reply::Refused;
  if (refused) stopRefusedAt_ = machine_.clock();  // the settle pauses its own stop after it
  // Not into another till's sale begun after ours ended at the machine.
  if (*reply == Reply::Accepted && !record_.holdsAnothers(machine_.mirror())) discards(Command::StopDiscard);
  owedStop_ = false;
  if (settle_) settle_->owedStopEnded(refused);
}

void SettleDriver::discards(Command which) {
  for (int i = 0; i < 2; ++i) {
    watcher_.sending(which);
    machine_.discard();
  }
}

void SettleDriver::hear() {
  owedStopEnded();
  raiseAll();
}

bool SettleDriver::betweenCalls() {
  const auto way = machine_.pending() ? machine_.happen({"the call begins", "the client raises what it read"})
                                      : machine_.happen({"the call begins"});
  if (way == 0) return true;
  if (way == 1)
    hear();
  else
    owedStopEnded();
  states();
  return false;
}

void SettleDriver::beginStopped() {
  kind_ = Settle::Kind::Stopped;
  // The settle begins as the window's stop goes out: its reply wait counts
  // within the bound.
  const double sentMs = machine_.clock();
  watcher_.sending(Command::Stop);
  const Reply reply = machine_.disable();
  watcher_.replied(Command::Stop, reply);
  if (reply == Reply::Accepted) discards(Command::StopDiscard);
  lastWord_ = sentMs;
  const auto* op = record_.current();
  settle_.emplace(Settle::Kind::Stopped, Settle::Known{op->took, op->gaveBack, {}});
  settle_->begin(false, machine_.mirror(), machine_.queued(), sentMs);
  at();
  // What the window heard while its stop was out: a machine that stood
  // stopped ignored it.
  states();
  // A stop refused or unanswered goes out again only after the pause.
  if (reply != Reply::Accepted) {
    stopRefusedAt_ = machine_.clock();
    settle_->stopEnded(false);
  }
}

bool SettleDriver::leftForTheNextCall() {
  const std::uint8_t state = machine_.mirror();
  if (!record_.open() || state == wire::kStateOff || state == wire::kStateAtRest) return false;
  watcher_.sending(Command::Read);
  if (const auto took = machine_.read()) {
    record_.read(*took);
    watcher_.read(*took);
  }
  states();
  return true;
}

void SettleDriver::begin(bool discard) {
  kind_ = Settle::Kind::Left;
  states();
  lastWord_ = machine_.clock();
  const auto* op = record_.current();
  // One the machine rested after has ended there as surely as one whose
  // end came: nothing is read or stopped for it.
  settle_.emplace(Settle::Kind::Left,
                  Settle::Known{op->took, op->gaveBack, op->told, op->endHeard || !record_.runsAtTheMachine()});
  if (owedStop_) settle_->owedStopSent();
  settle_->begin(discard, machine_.mirror(), machine_.queued(), machine_.clock());
  // Over as it begins: the charge ended at the machine before the call.
  ended();
}

// The settle waits one slice at a time, the client raising what it read;
// slices in which nothing comes are taken together, up to the next time at
// which the settle may act on its own (its bound, the end of its pause
// after a refused stop, the owed stop's reply wait).
void SettleDriver::wait() {
  watcher_.sending(Command::Wait);
  // What was read, and the owed stop's end, are raised within the slice.
  if (machine_.queued() || machine_.owedStopAnswered()) {
    machine_.pass(ModelMachine::kSliceMs);
    at();
    return hear();
  }
  if (machine_.happen({"nothing comes for a while"})) {
    std::vector<double> ahead{lastWord_ + Settle::kBoundMs};
    if (kind_ == Settle::Kind::Stopped) ahead.push_back(lastRaisedAt_ + kWindowQuietMs);
    if (stopRefusedAt_) ahead.push_back(*stopRefusedAt_ + Settle::kStopPauseMs);
    if (machine_.owedStopOnWire()) ahead.push_back(machine_.owedStopSentAt() + ModelMachine::kReplyWaitMs);
    std::optional<double> next;
    for (const double t : ahead)
      if (t > machine_.clock()) next = std::min(next.value_or(t), t);
    machine_.pass(next ? *next - machine_.clock() : kQuietMs);
  }
  at();
  hear();
}

// After a command left unanswered, maybe one happening during its reply
// wait: the state is read at once, the rest waits in the queue.
void SettleDriver::afterReply(bool unanswered) {
  if (unanswered) machine_.happen({"nothing more during the reply wait"});
  owedStopEnded();
  at();
  look();
}

void SettleDriver::step() {
  carryOut();
  ended();
}

void SettleDriver::ended() {
  if (const auto* op = record_.current(); settle_->state() == Settle::State::Ended && op && !op->endHeard)
    record_.endedAtRest();
}

void SettleDriver::end() { settle_.reset(); }

void SettleDriver::carryOut() {
  switch (settle_->state()) {
    case Settle::State::AwaitingOwedStop:
    case Settle::State::AwaitingEnd:
      return wait();
    case Settle::State::Reading: {
      watcher_.sending(Command::Read);
      const auto took = machine_.read();
      if (took) {
        record_.read(*took);
        watcher_.read(*took);
      }
      afterReply(!took && machine_.linkUp());
      return settle_->balanceRead(took ? std::optional(record_.current()->took) : std::nullopt);
    }
    case Settle::State::Stopping: {
      watcher_.sending(Command::Stop);
      // Its reply is waited for only until the bound.
      const Reply reply = machine_.disable(settle_->boundAtMs());
      watcher_.replied(Command::Stop, reply);
      if (reply == Reply::Accepted) discards(Command::StopDiscard);
      afterReply(reply == Reply::Unanswered);
      // The settle's pause counts from the step's end, after what came
      // during the reply wait.
      if (reply == Reply::Accepted)
        stopRefusedAt_.reset();
      else
        stopRefusedAt_ = machine_.clock();
      return settle_->stopEnded(reply == Reply::Accepted);
    }
    case Settle::State::Resetting: {
      watcher_.sending(Command::Reset);
      const Reply reply = machine_.reset();
      watcher_.replied(Command::Reset, reply);
      afterReply(reply == Reply::Unanswered);
      return settle_->resetEnded();
    }
    case Settle::State::Telling: {
      const std::int32_t figure = settle_->figure();
      record_.told(figure);
      watcher_.shown(figure);
      // The box's own wait raises what comes while it is up.
      if (choices_.pick({"the box answered at once", "the box read for a minute"}) == 1) {
        machine_.happen({"nothing comes while the box is up"});
        at();
        hear();
        machine_.pass(kBoxReadMs);
      } else {
        machine_.pass(ModelMachine::kSliceMs);
      }
      at();
      hear();
      return settle_->told(figure);
    }
    case Settle::State::Discarding:
      // What the machine holds once the charge ended there is another
      // till's, and not the settle's to drop.
      if (!record_.holdsAnothers(machine_.mirror())) discards(Command::Discard);
      at();
      look();
      return settle_->discarded();
    default:
      return;
  }
}

}  // namespace lumo::model
