/*
 * Sends each pause to the installed handler, or really sleeps when there is none. The handler is
 * one process-wide static without a lock of its own.
 */
#include "platform/forms/BlockingSleep.h"

#include <chrono>
#include <thread>
#include <utility>

namespace platform::forms {
namespace {

SleepHandler& handler() {
  static SleepHandler current;
  return current;
}

}  // namespace

void blockingSleep(std::uint32_t milliseconds) {
  if (handler()) {
    handler()(milliseconds);
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

SleepHandler setSleepHandler(SleepHandler next) { return std::exchange(handler(), std::move(next)); }

}  // namespace platform::forms
