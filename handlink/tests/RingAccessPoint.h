#pragma once
// An access point that answers inside the library's own waits: on every idle
// poll it takes the frames the library wrote to the transmit ring and puts its
// answers into the receive ring. No thread and no real time, so tests of
// retries and long budgets run at once and in a fixed order.
#include <functional>
#include <vector>

#include "handlink/tests/RingChannel.h"
#include "handlink/tests/SimAccessPoint.h"

namespace handlink::testing {

class RingAccessPoint {
 public:
  using Responder = std::function<std::vector<SimReply>(const SimFrame&)>;

  explicit RingAccessPoint(Responder responder) : responder_(std::move(responder)) {
    current_ = this;
    ApSetIdlePoll([] { current_->poll(); });
  }
  ~RingAccessPoint() {
    ApSetIdlePoll(nullptr);
    current_ = nullptr;
  }

  const std::vector<SimFrame>& frames() const { return frames_; }
  // Takes what the library wrote after its last wait.
  void pump() { poll(); }
  void setResponder(Responder responder) { responder_ = std::move(responder); }
  RingChannel& ring() { return ring_; }

 private:
  void poll() {
    std::vector<uint8_t> sent = ring_.sent();
    pending_.insert(pending_.end(), sent.begin(), sent.end());
    std::vector<uint8_t> stray;
    for (SimFrame& frame : takeFrames(pending_, stray)) {
      frames_.push_back(frame);
      for (const SimReply& reply : responder_(frame)) ring_.feed(buildFrame(reply));
    }
  }

  RingChannel ring_;
  Responder responder_;
  std::vector<uint8_t> pending_;
  std::vector<SimFrame> frames_;
  static inline RingAccessPoint* current_ = nullptr;
};

}  // namespace handlink::testing
