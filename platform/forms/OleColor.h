#pragma once
// OLE colours: 0x00BBGGRR for a colour of its own, 0x800000nn for system
// colour nn, which follows the desktop's palette when it is drawn.
#include <cstdint>

class QColor;
class QPalette;

namespace platform::forms {

using OleColor = std::uint32_t;

// The system colours by their index (the low byte of a system OLE colour).
enum SystemColor : OleColor {
  vbScrollBars = 0x80000000,
  vbDesktop = 0x80000001,
  vbActiveTitleBar = 0x80000002,
  vbInactiveTitleBar = 0x80000003,
  vbMenuBar = 0x80000004,
  vbWindowBackground = 0x80000005,
  vbWindowFrame = 0x80000006,
  vbMenuText = 0x80000007,
  vbWindowText = 0x80000008,
  vbTitleBarText = 0x80000009,
  vbActiveBorder = 0x8000000A,
  vbInactiveBorder = 0x8000000B,
  vbApplicationWorkspace = 0x8000000C,
  vbHighlight = 0x8000000D,
  vbHighlightText = 0x8000000E,
  vbButtonFace = 0x8000000F,
  vbButtonShadow = 0x80000010,
  vbGrayText = 0x80000011,
  vbButtonText = 0x80000012,
  vbInactiveCaptionText = 0x80000013,
  vbButtonHighlight = 0x80000014,
  vb3DDKShadow = 0x80000015,
  vb3DLight = 0x80000016,
  vbInfoText = 0x80000017,
  vbInfoBackground = 0x80000018,
};

inline constexpr bool isSystemColor(OleColor color) { return (color & 0xFF000000u) == 0x80000000u; }

// Colour of its own from red, green and blue (the RGB function).
inline constexpr OleColor rgb(int red, int green, int blue) {
  return OleColor(red & 0xFF) | OleColor(green & 0xFF) << 8 | OleColor(blue & 0xFF) << 16;
}

// The colour as drawn: a system colour is looked up in the palette (an unknown
// index is black, as the system answers); any other value takes its low three
// bytes as blue, green, red.
QColor toQColor(OleColor color, const QPalette& palette);
// Same with the application's palette.
QColor toQColor(OleColor color);

OleColor fromQColor(const QColor& color);

}  // namespace platform::forms
