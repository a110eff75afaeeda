#pragma once
// The stopwatch of the reply waits (`timeout`): milliseconds since Reset,
// fractions kept, from a monotonic high-resolution clock.
#include <chrono>

namespace tw {

class timeout {
 public:
  timeout() { Reset(); }
  void Reset() { start_ = std::chrono::steady_clock::now(); }
  double Timing() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace tw
