#pragma once
// What the feed (payment/windows/OperationFeed.h) does with each value,
// end and state event the client raises: it hands the event to the record
// of the machine's operations, and says whether the followers of our
// current operation hear it. Plain C++ over the record alone, so that the
// settle's model search feeds its record by this same rule. The feed tells
// the record where each event stands (MachineOperations::raising) first.
#include <cstdint>
#include <string>

#include "payment/core/MachineOperations.h"

namespace lumo {

// The description of an end the client raised itself for a frame it could
// not decode, whose code was no end's: a word of the machine (a coin, a
// piece reaching a cash box, a state, a reply) lost, which ended nothing.
bool notDecodedWord(const std::string& text);

class OwnEvents {
 public:
  explicit OwnEvents(MachineOperations& record) : record_(record) {}

  // True when the event is our current operation's: its followers hear it.
  bool valueIn(std::int32_t value, std::int32_t target, std::uint8_t number);
  bool valueOut(std::int32_t value, std::int32_t target, std::uint8_t number);
  bool toCashBox(std::int32_t value, std::uint8_t number);
  bool interrupted(std::uint8_t number) const;
  // An end (Disabled): heard only by the first that ends the operation; a
  // late one after its rest or its link's loss is the record's alone.
  // `text` is its description: the client's own end for a frame it could
  // not decode carries that frame's body, and one that was no end's (a
  // coin, a state, a reply) ends nothing.
  bool end(std::int32_t error, const std::string& text, std::int32_t value, std::int32_t target, std::uint8_t number);
  // The machine's state; true when it ends the link: every follower hears
  // the loss, its operation begun or not.
  bool state(std::uint8_t machineState);

 private:
  MachineOperations& record_;
};

}  // namespace lumo
