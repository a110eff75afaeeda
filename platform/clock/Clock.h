#pragma once
// The clock that program code takes the time from: the local date and time
// (what the programs call Now: ticket times, the board's clock, identity
// numbers) and a monotonic count of milliseconds for time-outs and
// stopwatches. Code asks the process-wide current clock (`now()`,
// `monotonicMs()`), which is the system's unless a test has put its own in
// place (testsupport/ManualClock.h), so that times and time-outs can be set
// and advanced instead of waited for.
//
// The two readings are apart on purpose: setting the date and time (the
// user's or the test's) never moves the monotonic count, and the monotonic
// count never goes back.
#include <cstdint>

namespace platform::clock {

// A local date and time to the second; the default is the date zero of the
// programs' dates, 30 December 1899 00:00:00.
struct LocalDateTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
  bool operator==(const LocalDateTime&) const = default;
};

class Clock {
 public:
  virtual ~Clock();
  virtual LocalDateTime now() const = 0;
  // Milliseconds since a fixed start, fractions kept.
  virtual double monotonicMs() const = 0;
};

// The system's clock: the process's time zone (TZ), a steady clock.
Clock& systemClock();

// The current clock. Safe to read from any thread.
Clock& current();
// Makes `clock` current (nullptr: the system's) and returns the previous
// one. The clock must outlive its time as the current one.
Clock* setCurrent(Clock* clock);

// The current clock's readings.
inline LocalDateTime now() { return current().now(); }
inline double monotonicMs() { return current().monotonicMs(); }

}  // namespace platform::clock
