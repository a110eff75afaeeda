#pragma once
// The look the maintenance windows share: windows without a title bar, of a
// fixed size, centred on the screen, over a light surface. The properties
// every control has (platform/forms/Controls.h) are the platform's.
#include <QWidget>

#include "platform/forms/OleColor.h"

namespace maintenance {

// The background of a window whose design shows a picture: a plain light
// surface here, the original pictures being no part of the port.
inline constexpr platform::forms::OleColor kPictureSurface = 0xFFFFFF;

// No caption, no control box, a fixed single border, centred on the screen.
void makeTitleless(QWidget& window, double widthTwips, double heightTwips);

}  // namespace maintenance
