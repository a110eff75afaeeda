#pragma once
// Twips, the unit of every position and size inside windows and controls:
// 1/1440 inch, 15 to a pixel at 96 dpi. Windows keep their layout in twips
// and only the drawing works in pixels.
#include <cstdint>

class QRect;
class QWidget;

namespace platform::forms {

inline constexpr int twipsPerPixel = 15;

// The pixel a twip coordinate falls on: nearest pixel, halves away from zero,
// as the system's own integer scaling rounds.
int pixelsFromTwips(double twips);

inline constexpr double twipsFromPixels(int pixels) { return double(pixels) * twipsPerPixel; }

// A coordinate kept as a whole number of twips: nearest, halves to the even
// neighbour (the conversion of a fraction to a 32-bit integer).
std::int32_t wholeTwips(double twips);

// Pixel rectangle of a twip rectangle; each edge is rounded on its own so that
// neighbours laid out in twips meet without gaps.
QRect pixelRectFromTwips(double left, double top, double width, double height);

// Places a child widget by its twip position and size.
void moveInTwips(QWidget& widget, double left, double top, double width, double height);

}  // namespace platform::forms
