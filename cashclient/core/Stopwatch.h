#pragma once
// The stopwatch of the reply waits (`timeout`): milliseconds since Reset,
// fractions kept, from the current clock's monotonic count.
#include "platform/clock/Clock.h"

namespace tw {

class timeout {
 public:
  timeout() { Reset(); }
  void Reset() { start_ = platform::clock::monotonicMs(); }
  double Timing() const { return platform::clock::monotonicMs() - start_; }

 private:
  double start_ = 0;
};

}  // namespace tw
