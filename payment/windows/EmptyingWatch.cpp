#include "payment/windows/EmptyingWatch.h"

#include "cashclient/TWardenInterface.h"
#include "platform/clock/Clock.h"

namespace lumo {

int EmptyingWatch::boundMs = 530000;

EmptyingWatch::~EmptyingWatch() { QObject::disconnect(pieces_); }

void EmptyingWatch::start(tw::_TWarden& TW, const MachineOperations& record, std::function<void()> stalled,
                          std::function<void()> endedAtRest) {
  stop();
  TW_ = &TW;
  record_ = &record;
  stalled_ = std::move(stalled);
  endedAtRest_ = std::move(endedAtRest);
  lastPieceMs_ = platform::clock::monotonicMs();
  pieces_ = QObject::connect(&TW, qOverload<std::int32_t, std::int32_t, std::uint8_t>(&tw::_TWarden::ValueToCashBox),
                             timer_, [this] { lastPieceMs_ = platform::clock::monotonicMs(); });
  timer_->start();
}

void EmptyingWatch::stop() {
  timer_->stop();
  QObject::disconnect(pieces_);
}

void EmptyingWatch::check() {
  if (platform::clock::monotonicMs() - lastPieceMs_ > boundMs) {
    stop();
    return stalled_();
  }
  // A piece reported is a word heard: the quiet counts from the start or
  // from the last piece at the earliest.
  if (askWhenQuiet(*TW_, lastPieceMs_) && endedUnheard(*TW_, *record_)) {
    stop();
    endedAtRest_();
  }
}

}  // namespace lumo
