#include "payment/windows/QuietLink.h"

#include <algorithm>

#include "cashclient/TWardenInterface.h"
#include "platform/clock/Clock.h"
#include "wire/MachineStates.h"

namespace lumo {

void askWhenQuiet(tw::_TWarden& TW, double watchedSinceMs) {
  if (TW.State() == wire::kStateOff) return;
  const double quietMs = std::min(TW.quietForMs(), platform::clock::monotonicMs() - watchedSinceMs);
  if (quietMs >= kQuietLinkMs) TW.askState();
}

}  // namespace lumo
