/*
 * Paints a flat button from stored colours and flags, leaving clicks and the down state to
 * QAbstractButton. The setters and the enter and leave handlers change a field and call update(),
 * so a new look appears with the next paint event. paintEvent works the picture out afresh from
 * those fields, isDown() and isEnabled().
 */
#include "platform/alphabutton/AlphaButton.h"

#include <QPainter>

namespace platform::alphabutton {

AlphaButton::AlphaButton(QWidget* parent) : QAbstractButton(parent) {
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
}

void AlphaButton::setFaceColor(const QColor& color) {
  face_ = color;
  update();
}
void AlphaButton::setTextColor(const QColor& color) {
  text_ = color;
  update();
}
void AlphaButton::setBorderColor(const QColor& color) {
  border_ = color;
  update();
}
void AlphaButton::setBorderWidth(int pixels) {
  borderWidth_ = pixels < 0 ? 0 : pixels;
  update();
}
void AlphaButton::setPressEffect(bool on) {
  pressEffect_ = on;
  update();
}
void AlphaButton::setHoverEffect(bool on) {
  hoverEffect_ = on;
  update();
}

QSize AlphaButton::sizeHint() const {
  const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
  return text + QSize(16 + 2 * borderWidth_, 8 + 2 * borderWidth_);
}

void AlphaButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void AlphaButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void AlphaButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const bool down = isDown() && pressEffect_;
  QColor face = face_;
  // A held button under the pointer gets both steps, lighter first and then darker.
  if (hoverEffect_ && hovered_ && isEnabled()) face = face.lighter(140);
  if (down) face = face.darker(120);
  p.fillRect(rect(), face);
  if (borderWidth_ > 0) {
    QPen pen(border_);
    pen.setWidth(borderWidth_);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    // The stroke is centred on the rectangle's edge, so the rectangle shrinks to keep it inside
    // the widget: width 1 adjusts by (0, 0, -1, -1), width 3 by (1, 1, -2, -2).
    const int half = borderWidth_ / 2;
    p.drawRect(rect().adjusted(half, half, -(borderWidth_ - half), -(borderWidth_ - half)));
  }
  p.setPen(isEnabled() ? text_ : text_.darker(160));
  p.setFont(font());
  const QRect area = down ? rect().translated(1, 1) : rect();
  p.drawText(area, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

}  // namespace platform::alphabutton
