#include "platform/forms/Wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace platform::forms {

void waitForMessages(int ms) {
  // The alarm's own tick is the message that ends a wait in which nothing
  // else arrived.
  QTimer alarm;
  alarm.setSingleShot(true);
  alarm.setTimerType(Qt::PreciseTimer);
  alarm.start(ms > 0 ? ms : 0);
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();
}

}  // namespace platform::forms
