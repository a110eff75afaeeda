#include "payment/core/MachineOperations.h"

#include <algorithm>

#include "wire/MachineStates.h"

namespace lumo {

namespace {

// How many operations of other numbers are remembered: enough for every
// late event, since the machine runs one operation at a time.
constexpr std::size_t kRemembered = 16;

}  // namespace

void MachineOperations::linkOpened(std::uint8_t machineState) {
  if (const Operation* left = leftOpen(); left && wire::holdsAnOperation(machineState))
    carried_ = *left;
  else
    carried_.reset();
  current_.reset();
  known_.clear();
  state_ = 0;
}

void MachineOperations::began(Kind kind, std::uint64_t readBeforeReply, std::optional<std::int32_t> target) {
  if (current_) known_.push_back(*current_);
  if (known_.size() > kRemembered) known_.erase(known_.begin());
  carried_.reset();
  current_ = Operation{};
  current_->kind = kind;
  current_->ours = true;
  current_->startRead = readBeforeReply;
  current_->serial = ++serials_;
  if (target) current_->targets = {*target};
}

void MachineOperations::retargeted(std::int32_t target) {
  if (current_ && !current_->targets.empty()) current_->targets.push_back(target);
}

std::int32_t MachineOperations::reported(const Operation& op) {
  switch (op.kind) {
    case Kind::Takes:
      return op.took;
    case Kind::Pays:
      return op.gaveBack;
    case Kind::Empties:
      return op.toCashBox;
  }
  return 0;
}

MachineOperations::Operation* MachineOperations::other(std::uint8_t number) {
  for (auto it = known_.rbegin(); it != known_.rend(); ++it)
    if (it->number == number) return &*it;
  return nullptr;
}

const MachineOperations::Operation* MachineOperations::other(std::uint8_t number) const {
  return const_cast<MachineOperations*>(this)->other(number);
}

bool MachineOperations::itsTarget(const Operation& op, std::optional<std::int32_t> target) {
  return !target || op.targets.empty() || std::find(op.targets.begin(), op.targets.end(), *target) != op.targets.end();
}

MachineOperations::Operation* MachineOperations::payingUnderAnotherNumber(std::uint8_t number, bool isEnd,
                                                                          std::optional<std::int32_t> target) {
  if (!current_ || !current_->ours || current_->ended || current_->kind != Kind::Pays) return nullptr;
  if (!itsTarget(*current_, target)) return nullptr;
  if (number == 0 || number == current_->number || raised_ <= current_->startRead) return nullptr;
  // No event of an operation comes after its end, nor any but its end
  // after the rest it left.
  const Operation* known = other(number);
  return known && known->ended && (known->endHeard || !isEnd) ? &*current_ : nullptr;
}

MachineOperations::Operation* MachineOperations::owingItsEnd(bool currentToo) {
  // An end of its own numbers an operation: one ended and not numbered was
  // ended at rest or by the client's end numbered 0.
  const auto owing = [](const Operation& op) { return op.ours && op.ended && op.number == 0; };
  if (currentToo && current_ && owing(*current_)) return &*current_;
  for (auto it = known_.rbegin(); it != known_.rend(); ++it)
    if (owing(*it)) return &*it;
  return nullptr;
}

std::pair<MachineOperations::Whose, MachineOperations::Operation*> MachineOperations::place(
    std::uint8_t number, bool isEnd, std::optional<std::int32_t> target) {
  Operation* const current = current_ ? &*current_ : nullptr;
  // Only what was read after the current operation's start was accepted
  // can be its own, and only what names a target it was set.
  const bool sinceItsStart = current && raised_ > current->startRead;
  const bool namesItsTarget = !current || itsTarget(*current, target);
  const bool unnumbered = sinceItsStart && (!current->ended || current->heldAfterItsEnd) && current->number == 0 &&
                          (isEnd || !current->leftAtRest) && namesItsTarget;
  if (number == 0) {
    if (!current || current->ended) return {Whose::Current, nullptr};
    if (isEnd && current->number == 0) {
      current->heldAfterItsEnd = true;
      current->heldThrough = read_;
    }
    return {Whose::Current, current};
  }
  if (current && current->number == number) return {Whose::Current, current};
  if (Operation* known = other(number)) {
    // No event of an operation comes after its end, and only its end after
    // the rest it left: a new operation of ours carrying that number means
    // the machine counts afresh.
    const bool afresh = known->ended && (known->endHeard || !isEnd);
    if (unnumbered && afresh) {
      known_.clear();
      current->number = number;
      return {Whose::Current, current};
    }
    return {known->ours ? Whose::Earlier : Whose::Other, known};
  }
  // A number no operation here has: the late end of one taken to have
  // ended at rest, ...
  if (Operation* owing = isEnd ? owingItsEnd(sinceItsStart) : nullptr) {
    owing->number = number;
    return {owing == current ? Whose::Current : Whose::Earlier, owing};
  }
  // ... the first of the operation we began, or another till's.
  if (unnumbered) {
    current->number = number;
    return {Whose::Current, current};
  }
  known_.push_back(Operation{});
  known_.back().number = number;
  if (known_.size() > kRemembered) known_.erase(known_.begin());
  return {Whose::Other, &known_.back()};
}

MachineOperations::Whose MachineOperations::valueIn(std::int32_t value, std::uint8_t number,
                                                    std::optional<std::int32_t> target) {
  const auto [whose, op] = place(number, false, target);
  if (op) op->took = std::max(op->took, value);
  return whose;
}

MachineOperations::Whose MachineOperations::valueOut(std::int32_t value, std::uint8_t number,
                                                     std::optional<std::int32_t> target) {
  // The machine runs one operation at a time: money paid out while a
  // pay-out of ours is open left for it, also under the number of an
  // operation already over, which is told no more of it.
  Operation* const paying = payingUnderAnotherNumber(number, false, target);
  // The change a sale gives names what it gives, not the sale's target.
  if (current_ && current_->kind != Kind::Pays) target.reset();
  const auto [whose, op] = place(number, false, target);
  if (paying && whose != Whose::Current)
    paying->gaveBack = std::max(paying->gaveBack, value);
  else if (op)
    op->gaveBack = std::max(op->gaveBack, value);
  return whose;
}

MachineOperations::Whose MachineOperations::toCashBox(std::int32_t value, std::uint8_t number) {
  const auto [whose, op] = place(number, false, std::nullopt);
  if (op) op->toCashBox = std::max(op->toCashBox, value);
  return whose;
}

MachineOperations::Whose MachineOperations::end(std::int32_t error, std::int32_t value, std::uint8_t number,
                                                std::optional<std::int32_t> target) {
  // The same end again, error and amount alike, repeats it: it begins no
  // fresh count, and tells nothing new.
  if (const Operation* known = other(number);
      known && known->endHeard && known->error == error && reported(*known) == value)
    return known->ours ? Whose::Earlier : Whose::Other;
  Operation* const paying = payingUnderAnotherNumber(number, true, target);
  const auto [whose, op] = place(number, true, target);
  // Such an end counts what the pay-out paid, and ends nothing: the rest it
  // leaves does.
  if (paying && whose != Whose::Current) {
    paying->gaveBack = std::max(paying->gaveBack, value);
    return whose;
  }
  if (!op) return whose;
  op->ended = op->endHeard = true;
  // The client's own end says only that a frame was lost: the machine may
  // still run the operation.
  if (op->ours && !op->ending && number != 0) op->ending = Ending::Heard;
  op->error = error;
  switch (op->kind) {
    case Kind::Takes:
      op->took = std::max(op->took, value);
      break;
    case Kind::Pays:
      op->gaveBack = std::max(op->gaveBack, value);
      break;
    case Kind::Empties:
      op->toCashBox = std::max(op->toCashBox, value);
      break;
  }
  return whose;
}

void MachineOperations::state(std::uint8_t machineState) {
  state_ = machineState;
  if (machineState == wire::kStateOff && current_ && current_->ours && !current_->ending)
    current_->ending = Ending::LinkLost;
  // The machine rests only between operations: one of ours carried over
  // from a link before has ended there.
  if (machineState == wire::kStateAtRest) carried_.reset();
  if (machineState == wire::kStateAtRest && runsAtTheMachine() && raised_ > current_->startRead)
    current_->leftAtRest = true;
}

void MachineOperations::read(std::int32_t value) {
  if (current_) current_->took = std::max(current_->took, value);
}

bool MachineOperations::endedAtRest() {
  if (!current_ || current_->ending) return false;
  current_->ended = true;
  current_->ending = Ending::AtRest;
  return true;
}

void MachineOperations::raising(std::uint64_t raised, std::uint64_t read) {
  read_ = read;
  raised_ = raised;
  if (current_ && raised > current_->heldThrough) current_->heldAfterItsEnd = false;
}

void MachineOperations::told(std::int32_t figure) {
  if (current_)
    current_->told = figure;
  else if (carried_)
    carried_->told = figure;
}

MachineOperations::Whose MachineOperations::notDecoded() {
  if (current_ && !current_->ending) current_->frameLost = true;
  return whose(0);
}

MachineOperations::Whose MachineOperations::whose(std::uint8_t number) const {
  if (number == 0) return Whose::Current;
  if (current_ && current_->number == number) return Whose::Current;
  const Operation* known = other(number);
  return known && known->ours ? Whose::Earlier : Whose::Other;
}

bool MachineOperations::holdsAnothers(std::uint8_t machineState) const {
  return wire::holdsAnOperation(machineState) && !runsAtTheMachine();
}

const MachineOperations::Operation* MachineOperations::current() const { return current_ ? &*current_ : nullptr; }

bool MachineOperations::open() const { return current_ && !current_->ended; }

std::optional<MachineOperations::Ending> MachineOperations::ending() const {
  return current_ ? current_->ending : std::nullopt;
}

bool MachineOperations::runsAtTheMachine() const {
  return current_ && !current_->leftAtRest && (!current_->ending || *current_->ending == Ending::LinkLost);
}

const MachineOperations::Operation* MachineOperations::leftOpen() const {
  // One the machine rested after has ended there, though its end never
  // came: what the machine holds by a new link is another till's.
  if (runsAtTheMachine()) return &*current_;
  return carried_ ? &*carried_ : nullptr;
}

void MachineOperations::lookedForLeft(bool found) {
  if (found) return;
  carried_.reset();
  // Over at the machine as surely as one seen at rest after it.
  if (runsAtTheMachine()) current_->leftAtRest = true;
}

void MachineOperations::resumedLeft(std::uint64_t readBefore) {
  if (!carried_) return;
  const Operation left = *carried_;
  began(left.kind, readBefore);
  current_->number = left.number;
  current_->targets = left.targets;
  current_->told = left.told;
}

std::optional<MachineOperations::Whose> MachineOperations::heldAtStart(std::uint8_t machineState) const {
  if (!wire::holdsAnOperation(machineState)) return std::nullopt;
  return leftOpen() ? Whose::Earlier : Whose::Other;
}

}  // namespace lumo
