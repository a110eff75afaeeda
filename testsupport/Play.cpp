/*
 * Plays a list of steps from two Qt timers: one polls for the next step, the other fails the test
 * and ends its wait when time is up.
 */
#include "testsupport/Play.h"

#include <gtest/gtest.h>

#include "platform/forms/Window.h"

namespace testsupport {

void hideEveryWindow() {
  for (platform::forms::Window* window : platform::forms::loadedWindows()) window->hide();
}

Play::Play(std::vector<Step> steps, std::function<void()> stuck, int timeoutMs)
    : steps_(std::move(steps)), stuck_(std::move(stuck)), timeoutMs_(timeoutMs) {
  QObject::connect(&poll_, &QTimer::timeout, [this] { poll(); });
  poll_.start(5);
  guard_.setSingleShot(true);
  QObject::connect(&guard_, &QTimer::timeout, [this] {
    if (done())
      ADD_FAILURE() << "the wait was still going on " << timeoutMs_ << " ms after the play began, every step taken";
    else
      ADD_FAILURE() << "the play was still waiting at step " << next_ << " after " << timeoutMs_ << " ms";
    // Stopped before `stuck_` runs, so no later step plays while the wait ends.
    poll_.stop();
    if (stuck_) stuck_();
  });
  guard_.start(timeoutMs);
}

void Play::poll() {
  while (next_ < steps_.size() && (!steps_[next_].when || steps_[next_].when())) {
    // Counted before the act runs, so done() is already true during the last act.
    const auto act = steps_[next_++].act;
    if (act) act();
  }
}

}  // namespace testsupport
