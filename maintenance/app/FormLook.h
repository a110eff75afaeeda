#pragma once
// The look the maintenance windows share: places in twips, Arial in points,
// OLE colours, and windows without a title bar, of a fixed size, centred on
// the screen.
#include <QFont>
#include <QWidget>

#include "platform/forms/OleColor.h"

namespace maintenance {

QFont arial(double points, bool bold = true);

// Left, top, width x height in twips.
void place(QWidget& widget, double left, double top, double width, double height);

// Background and text colour (OLE colours); `transparent` leaves the background unpainted.
void paintColours(QWidget& widget, platform::forms::OleColor back, platform::forms::OleColor fore,
                  bool transparent = false);

// No caption, no control box, a fixed single border, centred on the screen.
void makeTitleless(QWidget& window, double widthTwips, double heightTwips);

// A window that shows a background picture: a plain light surface here,
// the original pictures being no part of the port.
void paintBackground(QWidget& window, platform::forms::OleColor colour = 0xFFFFFF);

}  // namespace maintenance
