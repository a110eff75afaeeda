/*
 * Gives a window its frameless, fixed-size look and centres it on the primary screen's available
 * area.
 */
#include "maintenance/app/FormLook.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/forms/Twips.h"

namespace maintenance {

namespace pf = platform::forms;

void makeTitleless(QWidget& window, double widthTwips, double heightTwips) {
  window.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  window.setFixedSize(pf::pixelsFromTwips(widthTwips), pf::pixelsFromTwips(heightTwips));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // The size must be set first, as centring moves this rectangle; without a screen the position
    // is left alone.
    QRect frame = window.geometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
  }
}

}  // namespace maintenance
