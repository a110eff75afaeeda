#pragma once
// The wait for the end of an emptying, a closing's or the change stock's,
// which the machine reports piece by piece (ValueToCashBox) and ends with
// Disabled. While it runs the link is checked as the operation windows
// check it (QuietLink.h), a piece reported counting as a word heard, so a
// silent link is lost within a minute of its last word. When no piece has
// moved for `boundMs` the emptying is given up as unanswered: one that
// keeps reporting is waited for as long as it takes. One that answers the
// link's question at rest, the emptying over there with its end not heard
// as its own (endedUnheard, QuietLink.h), ends the wait too, once the
// record has ended it so and the feed tells it (OperationFeed::answered).
//
//   // A member of the window, checking inside its error boundary:
//   EmptyingWatch watch_{*this, [this](auto check) { return guarded(check); }};
//   watch_.start(*TW, *DG->feed,                     // the machine took the emptying
//                [this] { failWith(92); },           // no piece for long
//                [this] { failWith(42); });          // over, its end unheard
//   watch_.stop();                                   // its end, or the window's
#include <QObject>
#include <QTimer>

#include <functional>

#include "payment/windows/EventBindings.h"
#include "payment/windows/OperationFeed.h"
#include "payment/windows/QuietLink.h"

namespace tw {
class _TWarden;
}

namespace lumo {

class EmptyingWatch {
 public:
  // Checks once a second while it runs, through `guard`, which wraps a
  // handler in the window's error boundary.
  template <class Guard>
  EmptyingWatch(QObject& window, Guard guard) : timer_(new QTimer(&window)) {
    timer_->setInterval(kLinkCheckMs);
    QObject::connect(timer_, &QTimer::timeout, &window, guard([this] { check(); }));
  }
  EmptyingWatch(const EmptyingWatch&) = delete;
  EmptyingWatch& operator=(const EmptyingWatch&) = delete;

  // The machine has taken the emptying, the operation of ours current in
  // `feed`: the bound counts from now, and from each piece it reports.
  // `stalled` runs once, when the bound runs out; `endedAtRest` once, when
  // the machine rests with the emptying's end unheard. Either ends the watch.
  void start(tw::_TWarden& TW, OperationFeed& feed, std::function<void()> stalled, std::function<void()> endedAtRest);
  void stop();

  // The client's longest wait (an emptying, 500 s) and a margin. Tests
  // shorten it.
  static int boundMs;

 private:
  void check();

  QTimer* timer_;
  tw::_TWarden* TW_ = nullptr;
  OperationFeed* feed_ = nullptr;
  std::function<void()> stalled_;
  std::function<void()> endedAtRest_;
  EventBindings pieces_;
  double lastPieceMs_ = 0;  // the clock's count when the emptying started or last moved a piece
};

}  // namespace lumo
