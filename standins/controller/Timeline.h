#pragma once
// The stand-in's clock for everything it does later: delayed replies, the
// pieces of a split frame, the give-up time of a file pull. In real time the
// actions run from Qt timers; in manual time nothing runs until a test
// advances the clock, so no test sleeps through a pause.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace standins::controller {

class Timeline : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Runs `action` after `ms` milliseconds, on the owner's thread; 0 means at
  // the next turn of the event loop, also in manual time. `guard` cancels the
  // action when that object is gone first.
  void after(int ms, QObject* guard, std::function<void()> action);

  // Manual time: delays of more than 0 ms wait for `advance`.
  void setManual(bool manual) { manual_ = manual; }
  bool manual() const { return manual_; }
  // Moves the manual clock on and runs, in time order, what fell due.
  void advance(int ms);
  // Actions waiting for the manual clock.
  std::size_t waiting() const { return due_.size(); }

 private:
  struct Pending {
    QPointer<QObject> guard;
    std::function<void()> action;
  };
  bool manual_ = false;
  std::int64_t now_ = 0;
  std::uint64_t sequence_ = 0;
  std::map<std::pair<std::int64_t, std::uint64_t>, Pending> due_;
};

}  // namespace standins::controller
