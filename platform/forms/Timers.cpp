/*
 * Drives a QTimer from two stored settings, enabled and interval, which may be set in either
 * order: ticks start once both allow it, and a tick without a handler does nothing.
 */
#include "platform/forms/Timers.h"

#include <QTimer>

namespace platform::forms {

WindowTimer::WindowTimer() : timer_(std::make_unique<QTimer>()) {
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    if (onTimer_) onTimer_();
  });
}

WindowTimer::~WindowTimer() = default;

void WindowTimer::setHandler(Handler onTimer) { onTimer_ = std::move(onTimer); }

void WindowTimer::setEnabled(bool value) {
  timer_->stop();
  enabled_ = value;
  if (enabled_ && interval_ > 0) timer_->start(interval_);
}

void WindowTimer::setInterval(std::int32_t ms) {
  if (ms < 0) return;
  interval_ = ms;
  setEnabled(enabled_);
}

bool WindowTimer::running() const { return timer_->isActive(); }

}  // namespace platform::forms
