#include "payment/windows/WinUtils.h"

#include <QPainterPath>
#include <QRegion>

#include "payment/windows/Topmost.h"

namespace lumo {

void WinUtils::Shadow(QWidget&) {}

void WinUtils::Redondea(QWidget& window, std::int32_t Radio) {
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, window.width(), window.height()), Radio / 2.0, Radio / 2.0);
  window.setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void SetTopmost(QWidget& window, bool topmost) {
  const bool visible = window.isVisible();
  window.setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
  // Changing a window's flags hides it; one that was shown is shown again.
  if (visible) window.show();
}

}  // namespace lumo
