/*
 * Holds the process-wide current clock in one atomic pointer, where null stands for the system's
 * clock. Readers load the pointer and a change swaps it in one step.
 */
#include "platform/clock/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>

namespace platform::clock {
namespace {

class SystemClock : public Clock {
 public:
  LocalDateTime now() const override {
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from 0: 126 and 11 mean December 2026.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  }

  double monotonicMs() const override {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

std::atomic<Clock*>& installed() {
  static std::atomic<Clock*> clock{nullptr};
  return clock;
}

}  // namespace

Clock::~Clock() = default;

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

Clock& current() {
  Clock* clock = installed().load();
  return clock ? *clock : systemClock();
}

Clock* setCurrent(Clock* clock) {
  Clock* previous = installed().exchange(clock);
  // Gives the system's clock instead of null, so passing the result back restores the earlier
  // clock.
  return previous ? previous : &systemClock();
}

}  // namespace platform::clock
