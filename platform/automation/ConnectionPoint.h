#pragma once
// A connection point: the sinks advised to one event interface of an object.
// Raising an event calls every advised sink in the order they were advised.
// A sink may advise or unadvise sinks (itself included) from inside an
// event: the raise goes on over the sinks that were advised when it began
// and are still advised, so a window that unloads in an event handler is
// never called again.
#include <algorithm>
#include <vector>

namespace platform::automation {

template <class Sink>
class ConnectionPoint {
 public:
  // False when the sink is already advised (or null).
  bool advise(Sink* sink) {
    if (sink == nullptr || isAdvised(sink)) return false;
    sinks_.push_back(sink);
    return true;
  }

  // False when the sink was not advised.
  bool unadvise(Sink* sink) {
    const auto it = std::find(sinks_.begin(), sinks_.end(), sink);
    if (it == sinks_.end()) return false;
    sinks_.erase(it);
    return true;
  }

  bool isAdvised(const Sink* sink) const { return std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end(); }
  size_t count() const { return sinks_.size(); }

  template <class... Params, class... Args>
  void raise(void (Sink::*event)(Params...), const Args&... args) {
    const std::vector<Sink*> snapshot = sinks_;
    for (Sink* sink : snapshot)
      if (isAdvised(sink)) (sink->*event)(args...);
  }

 private:
  std::vector<Sink*> sinks_;
};

}  // namespace platform::automation
