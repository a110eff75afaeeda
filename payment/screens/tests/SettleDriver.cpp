#include "payment/screens/tests/SettleDriver.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "payment/core/OwnEvents.h"
#include "wire/Codes.h"
#include "wire/MachineStates.h"

namespace lumo::model {

namespace {

using Command = Watcher::Command;
using Reply = ModelMachine::Reply;
using End = LeftOperation::UnawaitedEnd;

// How long a box is read when the person at the till takes their time.
constexpr double kBoxReadMs = 60000;
// A wait in which nothing comes and no deadline is ahead: a settle past
// its bound (which the watcher fails).
constexpr double kQuietMs = 5000;
// The window's settle looks again a second after the last thing it heard.
constexpr double kWindowQuietMs = 1000;
// More steps than this in one settle is one that goes round in circles.
constexpr int kMaxSteps = 200;

MachineOperations startedCharge(bool numbered, std::int32_t told) {
  MachineOperations record;
  record.linkOpened(wire::kStateAtRest);
  record.began(MachineOperations::Kind::Takes, 0);
  // The machine's events came after the start's reply.
  record.raising(1, 1);
  if (numbered) record.valueIn(told, ModelMachine::kNumber);
  return record;
}

End ending(Reply reply) {
  switch (reply) {
    case Reply::Accepted:
      return End::Accepted;
    case Reply::Refused:
      return End::Refused;
    default:
      return End::Unanswered;
  }
}

// A settle is plain values: its bytes are its state.
void hashSettle(Hash& h, const Settle* settle) {
  static_assert(std::is_trivially_copyable_v<Settle>);
  h << (settle != nullptr);
  if (!settle) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(settle);
  for (std::size_t i = 0; i < sizeof(Settle); ++i) h << bytes[i];
}

}  // namespace

bool feed(MachineOperations& record, const Frame& frame) {
  OwnEvents own(record);
  switch (frame.kind) {
    case Frame::Kind::In:
      return own.valueIn(frame.value, 0, frame.number);
    case Frame::Kind::Out:
      return own.valueOut(frame.value, 0, frame.number);
    case Frame::Kind::End: {
      if (frame.number != 0) return own.end(0, "", frame.value, 0, frame.number);
      // The client's own end for a frame it could not decode carries that
      // frame's body.
      const int lost = frame.endLost ? wire::E_DISABLED : wire::E_VALUEIN;
      return own.end(50, "Campo 4 no válido[DLL]" + std::to_string(lost) + "|0|0|x", 0, 0, 0);
    }
    case Frame::Kind::LinkLost:
      return false;
    case Frame::Kind::State:
      own.state(std::uint8_t(frame.value));
      return false;
  }
  return false;
}

SettleDriver::SettleDriver(ModelMachine& machine, Choices& choices, Watcher& watcher, bool numbered, std::int32_t told)
    : machine_(machine), choices_(choices), watcher_(watcher), record_(startedCharge(numbered, told)) {}

void SettleDriver::hash(Hash& h) const {
  // Stale bytes, as of an optional emptied, only keep apart runs that could
  // have been joined.
  hashSettle(h, stopped_.steps());
  hashSettle(h, left_.settling());
  // Only the window's settle looks at how long the client has been quiet,
  // and only the owed stop's reply looks at the generation it was sent in.
  h << left_.holdsOne() << left_.owesStop() << left_.waitedAtRest() << following_
    << (stopped_.settling() ? lastRaisedAt_ : -1);
  h << bool(owedStopDone_) << (owedStopGeneration_ == left_.generation());
  // The model's events carry the charge's number or 0: the record holds
  // that one operation.
  if (const auto* op = record_.current())
    h << op->number << op->ended << op->endHeard << op->took << op->gaveBack << op->told.value_or(-1)
      << (op->heldAfterItsEnd ? std::int64_t(op->heldThrough) - std::int64_t(machine_.eventsRaised()) : -1);
  h << record_.machineState() << stopRefusedAt_.value_or(-1);
}

void SettleDriver::stepped() {
  if (++steps_ > kMaxSteps) choices_.fail("no end after " + std::to_string(kMaxSteps) + " steps");
}

std::optional<double> SettleDriver::settleBound() const {
  if (const Settle* settle = stopped_.steps()) return settle->boundAtMs();
  if (const Settle* settle = left_.settling()) return settle->boundAtMs();
  return std::nullopt;
}

// Each state the client raises, as it raises it.
void SettleDriver::states() {
  // The window's handlers take them once its stop has returned.
  if (windowStopOut_) return;
  for (const std::uint8_t state : machine_.reportsTaken()) {
    lastRaisedAt_ = machine_.clock();
    if (stopped_.settling()) {
      stopped_.look(false, state);
    } else if (following_) {
      // The feed tells the link's loss before the client's state reaches
      // the followers.
      if (state == wire::kStateOff) left_.endedUnheard(MachineOperations::Ending::LinkLost);
      if (following_) left_.stateChanged(state);
    }
  }
}

void SettleDriver::look() {
  states();
  stopped_.look(quiet());
}

bool SettleDriver::quiet() const { return machine_.clock() - lastRaisedAt_ >= kWindowQuietMs; }

void SettleDriver::raiseAll() {
  // The states came at once, before what waits in the queue is raised.
  states();
  while (const auto frame = machine_.raise()) {
    using Kind = Frame::Kind;
    record_.raising(machine_.eventsRaised(), machine_.eventsRead());
    const bool ours = feed(record_, *frame);
    lastRaisedAt_ = machine_.clock();
    if (frame->kind == Kind::State) continue;
    watcher_.raised(*frame, ours);
    if (frame->kind == Kind::LinkLost) states();
    if (!ours) continue;
    if (stopped_.settling()) {
      // The window's own settle ends on the end the feed tells it.
      if (frame->kind == Kind::In) stopped_.heardIn();
      if (frame->kind == Kind::Out) stopped_.heardOut();
      if (frame->kind == Kind::End && stopped_.heardEnd()) windowEnded_ = true;
    } else if (following_) {
      if (frame->kind == Kind::In) left_.heardIn();
      if (frame->kind == Kind::Out) left_.heardOut();
      if (frame->kind == Kind::End) left_.heardEnd();
    }
  }
  look();
}

void SettleDriver::owedStopEnded() {
  const auto reply = machine_.owedStopEnded();
  if (!reply) return;
  watcher_.replied(Command::Stop, *reply);
  if (*reply == Reply::Refused) stopRefusedAt_ = machine_.clock();  // the settle pauses its own stop after it
  if (const auto done = std::exchange(owedStopDone_, nullptr)) done(ending(*reply));
}

void SettleDriver::discard(std::uint8_t number) {
  // The charge by its number; the one the machine holds only at rest.
  if (number != ModelMachine::kNumber && (number != 255 || machine_.mirror() != wire::kStateAtRest))
    choices_.fail("a discard of operation " + std::to_string(number));
  discards(Command::Discard);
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

bool SettleDriver::betweenCalls(const char* next) {
  const auto way =
      machine_.pending() ? machine_.happen({next, "the client raises what it read"}) : machine_.happen({next});
  if (way == 0) return true;
  if (way == 1)
    hear();
  else
    owedStopEnded();
  states();
  return false;
}

Settle::State SettleDriver::settle(bool discard) {
  steps_ = 0;
  states();
  return left_.settle(discard);
}

std::optional<Settle::State> SettleDriver::stopAndSettle() {
  steps_ = 0;
  windowEnded_ = false;
  const std::uint8_t raised = machine_.mirror();
  windowStopOut_ = true;
  const bool sent = stopped_.stop(record_.current()->serial);
  windowStopOut_ = false;
  if (!sent) return std::nullopt;
  stopped_.settle(raised);
  // What the window heard while its stop was out.
  look();
  for (;;) {
    // The window ends its settle on the end the feed tells it.
    if (windowEnded_) return Settle::State::Ended;
    if (const auto exit = stopped_.carryOut()) return exit;
    wait();
  }
}

void SettleDriver::windowReturned() {
  stopped_.forget();
  left_.windowReturned();
}

// The settle waits one slice at a time, the client raising what it read;
// slices in which nothing comes are taken together, up to the next time at
// which the settle may act on its own (its bound, the end of its pause
// after a refused stop, the owed stop's reply wait).
void SettleDriver::wait() {
  stepped();
  watcher_.sending(Command::Wait);
  // What was read, and the owed stop's end, are raised within the slice.
  if (machine_.queued() || machine_.owedStopAnswered()) {
    machine_.pass(ModelMachine::kSliceMs);
    return hear();
  }
  if (machine_.happen({"nothing comes for a while"})) {
    std::vector<double> ahead;
    if (const auto bound = settleBound()) ahead.push_back(*bound);
    if (stopped_.settling()) ahead.push_back(lastRaisedAt_ + kWindowQuietMs);
    if (stopRefusedAt_) ahead.push_back(*stopRefusedAt_ + Settle::kStopPauseMs);
    if (machine_.owedStopOnWire()) ahead.push_back(machine_.owedStopSentAt() + ModelMachine::kReplyWaitMs);
    std::optional<double> next;
    for (const double t : ahead)
      if (t > machine_.clock()) next = std::min(next.value_or(t), t);
    machine_.pass(next ? *next - machine_.clock() : kQuietMs);
  }
  hear();
}

// After a command left unanswered, maybe one happening during its reply
// wait: the state is read at once, the rest waits in the queue.
void SettleDriver::afterReply(bool unanswered) {
  if (unanswered) machine_.happen({"nothing more during the reply wait"});
  owedStopEnded();
  look();
}

bool SettleDriver::readBalance(std::uint8_t number, std::int32_t& balance) {
  stepped();
  // The model's machine runs the charge and, after it, another till's sale:
  // a read names the charge.
  if (number != ModelMachine::kNumber) choices_.fail("a read of operation " + std::to_string(number));
  watcher_.sending(Command::Read);
  const auto took = machine_.read();
  if (took) {
    balance = *took;
    watcher_.read(*took);
  }
  afterReply(!took && machine_.linkUp());
  return took.has_value();
}

// The settle names no target: only a new link asks one.
bool SettleDriver::readTarget(std::uint8_t, std::int32_t&) { choices_.fail("a target read in the settle"); }

// A stop and, once accepted, its discards; its reply is waited for only
// until `byMs`.
Reply SettleDriver::stopped(std::optional<double> byMs) {
  stepped();
  watcher_.sending(Command::Stop);
  const Reply reply = machine_.disable(byMs);
  watcher_.replied(Command::Stop, reply);
  if (reply == Reply::Accepted) discards(Command::StopDiscard);
  afterReply(reply == Reply::Unanswered);
  // The settle's pause counts from the step's end, after what came during
  // the reply wait.
  if (reply == Reply::Accepted)
    stopRefusedAt_.reset();
  else
    stopRefusedAt_ = machine_.clock();
  return reply;
}

bool SettleDriver::stop(double byMs) { return stopped(byMs) == Reply::Accepted; }

bool SettleDriver::sendUnawaited(LeftOperation::Unawaited command, std::function<void(End)> done) {
  using Unawaited = LeftOperation::Unawaited;
  if (!machine_.linkUp()) return false;
  switch (command) {
    case Unawaited::Disable:
      // As the client, which sends no command of a code outstanding.
      if (owedStopDone_) return false;
      watcher_.sending(Command::OwedStop);
      // Answered as a happening, or its wait runs out: told by owedStopEnded.
      machine_.sendOwedStop();
      owedStopDone_ = std::move(done);
      owedStopGeneration_ = left_.generation();
      return true;
    case Unawaited::DiscardOperation:
    case Unawaited::DiscardPayOperation:
      watcher_.sending(Command::StopDiscard);
      machine_.discard();
      done(End::Accepted);
      return true;
    case Unawaited::Reset: {
      stepped();
      watcher_.sending(Command::Reset);
      const Reply reply = machine_.reset();
      watcher_.replied(Command::Reset, reply);
      afterReply(reply == Reply::Unanswered);
      done(ending(reply));
      return true;
    }
    case Unawaited::EmptyCashBoxes:
      choices_.fail("an emptying sent for a left charge");
    case Unawaited::State:
      choices_.fail("the state asked for a left charge");
  }
  return false;
}

void SettleDriver::tellBalance(std::int32_t figure) {
  stepped();
  watcher_.shown(figure);
  // The box's own wait raises what comes while it is up.
  if (choices_.pick({"the box answered at once", "the box read for a minute"}) == 1) {
    machine_.happen({"nothing comes while the box is up"});
    hear();
    machine_.pass(kBoxReadMs);
  } else {
    machine_.pass(ModelMachine::kSliceMs);
  }
  hear();
}

}  // namespace lumo::model
