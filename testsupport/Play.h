#pragma once
// The part a person and a machine play while a test waits in the code under
// test (a window's modal show, a call that opens windows), from the event
// loop: each step waits for its condition, polled every 5 ms, then acts.
// While an act waits (opens a modal window) no later step is played, so an
// act that opens one does it from the event loop (QTimer::singleShot).
//
// A play still alive when its time is up (a step still waiting, or the wait
// it plays into still going on after the last one) fails the test and runs
// `stuck`, which must end that wait, so that the test goes on instead of
// hanging; by default it hides every loaded window, which ends their modal
// shows.
#include <QTimer>

#include <cstddef>
#include <functional>
#include <vector>

namespace testsupport {

struct Step {
  std::function<bool()> when;  // empty: at once
  std::function<void()> act;   // empty: the step only waits
};

void hideEveryWindow();

class Play {
 public:
  explicit Play(std::vector<Step> steps, std::function<void()> stuck = hideEveryWindow, int timeoutMs = 20000);
  Play(const Play&) = delete;
  Play& operator=(const Play&) = delete;

  // Whether every step was taken.
  bool done() const { return next_ == steps_.size(); }
  std::size_t taken() const { return next_; }

 private:
  void poll();

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  std::function<void()> stuck_;
  int timeoutMs_;
  QTimer poll_;
  QTimer guard_;
};

}  // namespace testsupport
