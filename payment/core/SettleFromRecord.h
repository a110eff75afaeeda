#pragma once
// What a settle (Settle.h) is told of the operation it settles, as the
// record of the machine's operations (MachineOperations.h) holds it: the
// same for the window's own settle and for the left one's, so that both
// judge the operation's life by the record and by one rule.
#include <cstdint>

#include "payment/core/MachineOperations.h"
#include "payment/core/Settle.h"

namespace lumo::settleFromRecord {

// The record's current operation as the settle begins.
Settle::Known known(const MachineOperations& record);
// The machine as the settle looks at it at `nowMs`. Once the record holds
// the operation over at the machine (seen at rest since it began), what the
// machine runs is another till's, and nothing is stopped for it.
void look(Settle& steps, const MachineOperations& record, double nowMs, std::uint8_t machineState, bool eventsQueued,
          bool quiet = true);
// The operation's own words, heard at `nowMs`, with the record's figures
// after them.
void heardIn(Settle& steps, const MachineOperations& record, double nowMs);
void heardOut(Settle& steps, const MachineOperations& record, double nowMs);
// An end the feed handed the operation's followers at `nowMs`: the
// machine's (true), or the client's own for a frame it could not decode,
// which ends nothing: only the machine's end tells what that frame carried.
bool heardEnd(Settle& steps, const MachineOperations& record, double nowMs);

}  // namespace lumo::settleFromRecord
