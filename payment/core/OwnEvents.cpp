/*
 * Passes the client's events to the record of operations and turns its answer into whether our
 * followers hear them. Value and end events reach the record whoever they belong to, so it stays
 * complete even when nobody is told. The object holds only a reference, so the record must outlive
 * it.
 */
#include "payment/core/OwnEvents.h"

#include <cstdlib>

#include "wire/Codes.h"
#include "wire/MachineStates.h"

namespace lumo {

namespace {

using Whose = MachineOperations::Whose;

}  // namespace

// The client's own end for a frame it could not decode carries that
// frame's body after "[DLL]".
bool notDecodedWord(const std::string& text) {
  const auto body = text.find("[DLL]");
  if (body == std::string::npos) return false;
  char* end = nullptr;
  const char* code = text.c_str() + body + 5;
  // When no digits follow the marker, strtol leaves `end` at `code`, which also counts as a word
  // that was no end.
  return std::strtol(code, &end, 10) != wire::E_DISABLED || end == code;
}

bool OwnEvents::valueIn(std::int32_t value, std::int32_t target, std::uint8_t number) {
  return record_.valueIn(value, number, target) == Whose::Current;
}

bool OwnEvents::valueOut(std::int32_t value, std::int32_t target, std::uint8_t number) {
  return record_.valueOut(value, number, target) == Whose::Current;
}

bool OwnEvents::toCashBox(std::int32_t value, std::uint8_t number) {
  return record_.toCashBox(value, number) == Whose::Current;
}

bool OwnEvents::interrupted(std::uint8_t number) const { return record_.whose(number) == Whose::Current; }

bool OwnEvents::end(std::int32_t error, const std::string& text, std::int32_t value, std::int32_t target,
                    std::uint8_t number) {
  // Read before the record takes this end, since the call below may change the answer.
  const bool untold = !record_.ending();
  // The text is looked at only when the number is 0; a numbered end goes to the record as an end
  // whatever its text says.
  const Whose whose =
      number == 0 && notDecodedWord(text) ? record_.notDecoded() : record_.end(error, value, number, target);
  return whose == Whose::Current && untold;
}

bool OwnEvents::state(std::uint8_t machineState) {
  record_.state(machineState);
  return machineState == wire::kStateOff;
}

}  // namespace lumo
