#include "payment/core/Reconnection.h"

#include "wire/MachineStates.h"

namespace lumo {

namespace {

constexpr std::uint8_t kRunning = 255;  // "the one the machine holds"

}  // namespace

std::int32_t Reconnection::toldBefore() const {
  const MachineOperations::Operation* left = record_.leftOpen();
  return left ? left->told.value_or(0) : 0;
}

Reconnection::Found Reconnection::look() const {
  Found found;
  std::int32_t target = 0;
  const MachineOperations::Operation* left = record_.leftOpen();
  const std::uint8_t number = left && left->number != 0 ? left->number : kRunning;
  found.ours =
      machine_.readBalance(number, found.balance) && number != kRunning && wire::holdsAnOperation(machine_.state()) &&
      (left->targets.empty() || (machine_.readTarget(number, target) && MachineOperations::itsTarget(*left, target)));
  return found;
}

std::optional<std::int32_t> Reconnection::recordFound(const Found& found, std::int32_t& told) {
  record_.lookedForLeft(found.ours);
  if (!found.ours || found.balance <= 0 || found.balance == told) return std::nullopt;
  told = found.balance;
  return found.balance;
}

bool Reconnection::opened(bool discard, std::uint64_t eventsRead, std::int32_t told) {
  // A new connection drops what the machine may still have pending from
  // before it, but not another till's sale going on beside it.
  const bool anotherTills = record_.heldAtStart(machine_.state()) == MachineOperations::Whose::Other;
  record_.linkOpened(machine_.state());
  // Ours, stopped or still taking money, is the next call's to settle: it
  // stops it, waits for its end, tells what it kept and only then drops
  // it. Dropped now, what it takes meanwhile would be told to nobody.
  const bool oursLeft = record_.leftOpen() != nullptr;
  if (discard && !anotherTills && !oursLeft) machine_.discard(kRunning);
  // Kept with the one carried over, whether the next call settles it or
  // the link is lost again first.
  if (told > 0) record_.told(told);
  if (!oursLeft) return false;
  record_.resumedLeft(eventsRead);
  return true;
}

}  // namespace lumo
