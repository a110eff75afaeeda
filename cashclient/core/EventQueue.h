#pragma once
// The queue of machine events that wait to be raised on the caller's thread.
#include <cstdint>
#include <deque>

#include "cashclient/core/EventPendent.h"
#include "cashclient/core/EventRaiser.h"

namespace tw {

using EventQueue = std::deque<EventPendent>;

// Raises the queued events oldest first, each removed before it is raised,
// including those queued while the handlers run; stops as soon as a reply
// wait runs (NivellEspera above 0). A record of no queued kind is dropped.
void DespatxarEvents(EventQueue& queue, const std::int16_t& NivellEspera, EventRaiser& raiser);

}  // namespace tw
