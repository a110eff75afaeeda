#include "standins/controller/Timeline.h"

#include <QTimer>

namespace standins::controller {

void Timeline::after(int ms, QObject* guard, std::function<void()> action) {
  if (manual_ && ms > 0) {
    due_.emplace(std::make_pair(now_ + ms, sequence_++), Pending{guard, std::move(action)});
    return;
  }
  QTimer::singleShot(ms > 0 ? ms : 0, guard, std::move(action));
}

void Timeline::advance(int ms) {
  const auto until = now_ + (ms > 0 ? ms : 0);
  // Actions may schedule more; each one runs at its own due time.
  while (!due_.empty() && due_.begin()->first.first <= until) {
    auto node = due_.extract(due_.begin());
    now_ = node.key().first;
    if (node.mapped().guard) node.mapped().action();
  }
  now_ = until;
}

}  // namespace standins::controller
