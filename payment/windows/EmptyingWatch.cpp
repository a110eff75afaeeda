#include "payment/windows/EmptyingWatch.h"

#include "cashclient/TWardenInterface.h"
#include "platform/clock/Clock.h"

namespace lumo {

int EmptyingWatch::boundMs = 530000;

void EmptyingWatch::start(tw::_TWarden& TW, OperationFeed& feed, std::function<void()> stalled,
                          std::function<void()> endedAtRest) {
  stop();
  TW_ = &TW;
  feed_ = &feed;
  stalled_ = std::move(stalled);
  endedAtRest_ = std::move(endedAtRest);
  lastPieceMs_ = platform::clock::monotonicMs();
  // The emptying's own pieces: another till's do not keep it waiting.
  pieces_ = feed.follow(OperationFeed::From::Current, timer_,
                        {.toCashBox = [this](auto...) { lastPieceMs_ = platform::clock::monotonicMs(); },
                         .endedUnheard =
                             [this](MachineOperations::Ending how) {
                               if (how != MachineOperations::Ending::AtRest) return;
                               stop();
                               endedAtRest_();
                             }});
  timer_->start();
}

void EmptyingWatch::stop() {
  timer_->stop();
  pieces_.release();
}

void EmptyingWatch::check() {
  if (platform::clock::monotonicMs() - lastPieceMs_ > boundMs) {
    stop();
    return stalled_();
  }
  // A piece reported is a word heard: the quiet counts from the start or
  // from the last piece at the earliest.
  if (askWhenQuiet(*TW_, lastPieceMs_)) feed_->answered();
}

}  // namespace lumo
