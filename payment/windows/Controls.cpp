/*
 * Paints a Shape from its public fields, read afresh at each paint; they are plain fields, so a
 * change shows only at the next repaint.
 */
#include "payment/windows/Controls.h"

#include <QPainter>

namespace lumo {

namespace forms = platform::forms;

void Shape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(forms::toQColor(BorderColor));
  pen.setWidth(BorderWidth);
  // Qt draws a pen of width 0 one pixel wide, so no border needs NoPen.
  painter.setPen(BorderWidth > 0 ? pen : QPen(Qt::NoPen));
  painter.setBrush(Filled ? QBrush(forms::toQColor(FillColor)) : QBrush(Qt::NoBrush));
  // A stroke is centred on its path: a border of 3 moves the box in by 1.5, which keeps it inside
  // the widget.
  const qreal inset = BorderWidth / 2.0;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  if (CornerRadius > 0)
    painter.drawRoundedRect(box, CornerRadius, CornerRadius);
  else
    painter.drawRect(box);
}

}  // namespace lumo
