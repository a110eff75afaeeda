#include "payment/windows/QuietLink.h"

#include <algorithm>

#include "cashclient/TWardenInterface.h"
#include "payment/core/MachineOperations.h"
#include "platform/clock/Clock.h"
#include "wire/MachineStates.h"

namespace lumo {

bool askWhenQuiet(tw::_TWarden& TW, double watchedSinceMs) {
  if (TW.State() == wire::kStateOff) return false;
  const double quietMs = std::min(TW.quietForMs(), platform::clock::monotonicMs() - watchedSinceMs);
  return quietMs >= kQuietLinkMs && TW.askState();
}

bool endedUnheard(const tw::_TWarden& TW, const MachineOperations& record) {
  const MachineOperations::Operation* operation = record.current();
  return record.open() && operation->leftAtRest && TW.State() == wire::kStateAtRest && !TW.eventsQueued();
}

}  // namespace lumo
