#include "platform/forms/OleColor.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include <array>

namespace platform::forms {
namespace {

struct PaletteEntry {
  QPalette::ColorGroup group;
  QPalette::ColorRole role;
};

// Palette role that plays the part of each system colour, by index.
constexpr std::array<PaletteEntry, 25> systemColors{{
    {QPalette::Active, QPalette::Midlight},           // scroll bars
    {QPalette::Active, QPalette::Window},             // desktop
    {QPalette::Active, QPalette::Highlight},          // active title bar
    {QPalette::Inactive, QPalette::Highlight},        // inactive title bar
    {QPalette::Active, QPalette::Window},             // menu bar
    {QPalette::Active, QPalette::Base},               // window background
    {QPalette::Active, QPalette::Shadow},             // window frame
    {QPalette::Active, QPalette::WindowText},         // menu text
    {QPalette::Active, QPalette::Text},               // window text
    {QPalette::Active, QPalette::HighlightedText},    // title bar text
    {QPalette::Active, QPalette::Window},             // active border
    {QPalette::Inactive, QPalette::Window},           // inactive border
    {QPalette::Active, QPalette::Dark},               // application workspace
    {QPalette::Active, QPalette::Highlight},          // highlight
    {QPalette::Active, QPalette::HighlightedText},    // highlight text
    {QPalette::Active, QPalette::Button},             // button face
    {QPalette::Active, QPalette::Dark},               // button shadow
    {QPalette::Disabled, QPalette::Text},             // grey text
    {QPalette::Active, QPalette::ButtonText},         // button text
    {QPalette::Inactive, QPalette::HighlightedText},  // inactive caption text
    {QPalette::Active, QPalette::Light},              // button highlight
    {QPalette::Active, QPalette::Shadow},             // 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},           // 3-D light
    {QPalette::Active, QPalette::ToolTipText},        // info text
    {QPalette::Active, QPalette::ToolTipBase},        // info background
}};

}  // namespace

QColor toQColor(OleColor color, const QPalette& palette) {
  if (isSystemColor(color)) {
    const OleColor index = color & 0xFFu;
    if (index >= systemColors.size()) return QColor(0, 0, 0);
    const auto& entry = systemColors[index];
    return palette.color(entry.group, entry.role);
  }
  return QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF));
}

QColor toQColor(OleColor color) { return toQColor(color, QGuiApplication::palette()); }

OleColor fromQColor(const QColor& color) {
  const QColor c = color.toRgb();
  return rgb(c.red(), c.green(), c.blue());
}

}  // namespace platform::forms
