#pragma once
// A window timer: its ticks are messages of the thread that created it, so
// they arrive only while that thread processes messages, never in the middle
// of other code. Unlike a QTimer, an interval of 0 stops the ticks.
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace platform::forms {

class WindowTimer {
 public:
  using Handler = std::function<void()>;

  WindowTimer();
  ~WindowTimer();
  WindowTimer(const WindowTimer&) = delete;
  WindowTimer& operator=(const WindowTimer&) = delete;

  void setHandler(Handler onTimer);

  bool enabled() const { return enabled_; }
  // Stops a running timer, stores the value and, when it is true and the
  // interval is above 0, starts it again: the period restarts now.
  void setEnabled(bool value);

  std::int32_t interval() const { return interval_; }
  // A negative value is ignored; any other is stored and applied as
  // setEnabled(enabled()) does, restarting a running timer.
  void setInterval(std::int32_t ms);

  // True while ticks come (enabled with an interval above 0).
  bool running() const;

 private:
  std::unique_ptr<QTimer> timer_;
  Handler onTimer_;
  bool enabled_ = false;
  std::int32_t interval_ = 0;
};

}  // namespace platform::forms
