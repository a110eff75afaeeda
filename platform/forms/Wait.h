#pragma once
// Sleeping while the thread's messages go on being processed.

namespace platform::forms {

// Waits at most `ms` milliseconds, blocked in the event loop (no CPU is spent
// while nothing happens). As soon as a message arrives (socket data, a timer
// tick, input, a posted event) it and every other pending message are
// processed and the call returns; after `ms` without any, it processes what
// is pending and returns.
void waitForMessages(int ms);

}  // namespace platform::forms
