/*
 * Tests whether a waiting window should question the machine now, and whether its operation is
 * over there although no end was heard.
 */
#include "payment/windows/QuietLink.h"

#include <algorithm>
#include <cstdint>

#include "cashclient/TWardenInterface.h"
#include "payment/core/MachineOperations.h"
#include "platform/clock/Clock.h"
#include "wire/MachineStates.h"

namespace lumo {

bool askWhenQuiet(tw::_TWarden& TW, double watchedSinceMs) {
  if (TW.State() == wire::kStateOff) return false;
  // The shorter span counts: a link quiet for 60 s but watched for 5 s gives 5 s, so nothing is
  // asked yet.
  const double quietMs = std::min(TW.quietForMs(), platform::clock::monotonicMs() - watchedSinceMs);
  return quietMs >= kQuietLinkMs && TW.askState();
}

bool askWhenRested(tw::_TWarden& TW, double restedAtMs) {
  return TW.State() != wire::kStateOff && platform::clock::monotonicMs() - restedAtMs >= kQuietLinkMs && TW.askState();
}

bool endedUnheard(const tw::_TWarden& TW, const MachineOperations& record) {
  // Read only after open() has held, which the order of the && below ensures.
  const MachineOperations::Operation* operation = record.current();
  const std::uint8_t state = TW.State();
  return record.open() && operation->leftAtRest && (state == wire::kStateAtRest || record.holdsAnothers(state)) &&
         !TW.eventsQueued();
}

}  // namespace lumo
