#pragma once
// A clock that the test sets and advances: while it lives it is the
// process's current clock (platform/clock), and the previous one is current
// again when it goes. Nothing moves it but the test: `advance` moves the
// date-time and the monotonic count together, as time passing does; `set`
// moves only the date-time, as a user setting the clock does.
#include <chrono>
#include <mutex>

#include "platform/clock/Clock.h"

namespace testsupport {

class ManualClock : public platform::clock::Clock {
 public:
  // Starts at 15 December 2026 06:30:00 with a monotonic count of zero.
  explicit ManualClock(const platform::clock::LocalDateTime& start = {2026, 12, 15, 6, 30, 0});
  ~ManualClock() override;
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  platform::clock::LocalDateTime now() const override;
  double monotonicMs() const override;

  void set(const platform::clock::LocalDateTime& when);
  void advance(std::chrono::milliseconds by);

 private:
  mutable std::mutex mutex_;
  std::chrono::local_time<std::chrono::milliseconds> wall_;
  std::chrono::milliseconds monotonic_{0};
  platform::clock::Clock* previous_;
};

}  // namespace testsupport
