/*
 * Makes the controls of the designer windows from a name, a caption and a place in twips. The
 * factory functions give each control to its parent, which deletes it, so callers keep plain
 * pointers. Button captions are wrapped here because QPushButton does not wrap text itself.
 * DesignerWindow sets the frame, font, size and position that its derived windows then fill.
 */
#include "roomplan/app/Controls.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "platform/forms/StdFont.h"
#include "platform/forms/Twips.h"

namespace roomplan {

using platform::forms::nameControl;
using platform::forms::pixelsFromTwips;

QPushButton* button(QWidget* parent, const char* name, const char* caption, Place place, OleColor back, double points) {
  QString text = QString::fromUtf8(caption);
  // The font is chosen first because the width test measures with it. The ampersand is left out of
  // the measure, as it marks the shortcut key and is not drawn.
  const QFont font = arial(points, true);
  // A caption wider than its button goes on two lines, as the system's
  // buttons wrap it, broken at the blank nearest its middle.
  if (QFontMetrics(font).horizontalAdvance(QString(text).remove('&')) > pixelsFromTwips(place.width) - 8) {
    qsizetype best = -1;
    // In "&Borra últ. mesa" the middle is 8 and the blanks are at 6 and 11, so the break falls
    // after "Borra". On a tie the earlier blank stays, and a caption without blanks keeps one
    // line.
    for (qsizetype i = 0; i < text.size(); ++i)
      if (text[i] == ' ' && (best < 0 || std::abs(i - text.size() / 2) < std::abs(best - text.size() / 2))) best = i;
    if (best >= 0) text[best] = '\n';
  }
  auto* b = new QPushButton(text, parent);
  nameControl(b, name);
  b->setFont(font);
  setBackColor(*b, back);
  platform::forms::place(*b, place);
  return b;
}

QLabel* label(QWidget* parent, const char* name, const char* caption, Place place) {
  auto* l = new QLabel(QString::fromUtf8(caption), parent);
  nameControl(l, name);
  platform::forms::place(*l, place);
  return l;
}

QLineEdit* textBox(QWidget* parent, const char* name, const char* text, Place place) {
  auto* t = new QLineEdit(QString::fromUtf8(text), parent);
  nameControl(t, name);
  t->setAlignment(Qt::AlignCenter);
  platform::forms::place(*t, place);
  return t;
}

QCheckBox* hiddenCheckBox(QWidget* parent, const char* name) {
  auto* c = new QCheckBox(parent);
  nameControl(c, name);
  c->hide();
  return c;
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // A release outside the label is no click, so a press can be taken back by dragging away.
  if (rect().contains(event->position().toPoint())) emit clicked();
}

ClickLabel* clickLabel(QWidget* parent, const char* name, Place place, int index) {
  auto* l = new ClickLabel(parent);
  nameControl(l, name, index);
  platform::forms::place(*l, place);
  return l;
}

DesignerWindow::DesignerWindow(QWidget* parent, const char* name, const char* caption, double width, double height)
    : Window(name, parent) {
  // CustomizeWindowHint drops the default title bar buttons, which leaves the title alone.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setObjectName(QString::fromUtf8(name));
  setWindowTitle(QString::fromUtf8(caption));
  setFont(platform::forms::StdFont("MS Sans Serif", 8.25, false).toQFont());
  setFixedSize(pixelsFromTwips(width), pixelsFromTwips(height));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // The size has to be fixed by now, since rect() supplies the half width and height taken off
    // the screen's centre.
    move(area.center() - rect().center());
  }
}

}  // namespace roomplan
