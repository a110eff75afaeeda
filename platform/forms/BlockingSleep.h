#pragma once
// Sleep: blocks the calling thread for a number of milliseconds and handles
// no window messages meanwhile. Tests replace the pause with a handler of
// their own, so that they neither wait nor lose sight of what happened during it.
#include <cstdint>
#include <functional>

namespace platform::forms {

void blockingSleep(std::uint32_t milliseconds);

using SleepHandler = std::function<void(std::uint32_t milliseconds)>;
// Installs the handler (empty: really sleep again); returns the previous one.
SleepHandler setSleepHandler(SleepHandler handler);

}  // namespace platform::forms
