/*
 * Passes the figures held by the record to a settle, which keeps no sums of its own. The clock
 * goes in before each word of the operation, since the settle counts its bound from the time it
 * last knew.
 */
#include "payment/core/SettleFromRecord.h"

namespace lumo::settleFromRecord {

Settle::Known known(const MachineOperations& record) {
  const MachineOperations::Operation* operation = record.current();
  if (!operation) return {};
  return {operation->took,     operation->gaveBack,        operation->told,
          operation->endHeard, !record.runsAtTheMachine(), operation->frameLost};
}

void look(Settle& steps, const MachineOperations& record, double nowMs, std::uint8_t machineState, bool eventsQueued,
          bool quiet) {
  steps.at(nowMs);
  // Told before the state, so that the decision on a machine taking money already finds mayStop
  // false.
  if (!record.runsAtTheMachine()) steps.endedAtTheMachine();
  steps.look(machineState, eventsQueued, quiet);
}

void heardIn(Settle& steps, const MachineOperations& record, double nowMs) {
  if (!record.current()) return;
  steps.at(nowMs);
  steps.heardIn(record.current()->took);
}

void heardOut(Settle& steps, const MachineOperations& record, double nowMs) {
  if (!record.current()) return;
  steps.at(nowMs);
  steps.heardOut(record.current()->gaveBack);
}

bool heardEnd(Settle& steps, const MachineOperations& record, double nowMs) {
  steps.at(nowMs);
  const MachineOperations::Operation* operation = record.current();
  if (operation && operation->endHeard) {
    steps.heardEnd(operation->took);
    return true;
  }
  // This does not count as a word of the operation: the bound still runs from the last one heard.
  steps.frameLost();
  return false;
}

}  // namespace lumo::settleFromRecord
