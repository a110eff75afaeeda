/*
 * Converts twips to pixels for placing widgets.
 */
#include "platform/forms/Twips.h"

#include <QRect>
#include <QWidget>

#include <cmath>

namespace platform::forms {

int pixelsFromTwips(double twips) { return int(std::lround(twips / twipsPerPixel)); }

std::int32_t wholeTwips(double twips) { return std::int32_t(std::nearbyint(twips)); }

QRect pixelRectFromTwips(double left, double top, double width, double height) {
  const int x = pixelsFromTwips(left);
  const int y = pixelsFromTwips(top);
  // The size is the distance between rounded edges: left 7 and width 16 give edges 0 and 2, so 2
  // pixels, though 16 twips alone round to 1.
  return QRect(x, y, pixelsFromTwips(left + width) - x, pixelsFromTwips(top + height) - y);
}

void moveInTwips(QWidget& widget, double left, double top, double width, double height) {
  widget.setGeometry(pixelRectFromTwips(left, top, width, height));
}

}  // namespace platform::forms
