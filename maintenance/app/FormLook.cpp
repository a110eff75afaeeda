#include "maintenance/app/FormLook.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/forms/Twips.h"

namespace maintenance {

namespace pf = platform::forms;

QFont arial(double points, bool bold) {
  QFont font("Arial");
  font.setPointSizeF(points);
  font.setBold(bold);
  return font;
}

void place(QWidget& widget, double left, double top, double width, double height) {
  pf::moveInTwips(widget, left, top, width, height);
}

void paintColours(QWidget& widget, pf::OleColor back, pf::OleColor fore, bool transparent) {
  QPalette palette = widget.palette();
  for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base})
    palette.setColor(role, pf::toQColor(back, palette));
  for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    palette.setColor(role, pf::toQColor(fore, palette));
  widget.setPalette(palette);
  widget.setAutoFillBackground(!transparent);
}

void makeTitleless(QWidget& window, double widthTwips, double heightTwips) {
  window.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  window.setFixedSize(pf::pixelsFromTwips(widthTwips), pf::pixelsFromTwips(heightTwips));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = window.geometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
  }
}

void paintBackground(QWidget& window, pf::OleColor colour) {
  QPalette palette = window.palette();
  palette.setColor(QPalette::Window, pf::toQColor(colour, palette));
  window.setPalette(palette);
  window.setAutoFillBackground(true);
}

}  // namespace maintenance
