#pragma once
// The parts the money windows are drawn with: a white caption label
// (Arial 12) over an amount label in large type (Arial 21.75) on a filled
// box, and the window's dark background.
#include <QLabel>

#include <string>

#include "platform/forms/OleColor.h"

namespace lumo {

inline constexpr platform::forms::OleColor kWindowBack = 0x303030;
inline constexpr platform::forms::OleColor kYellowBox = 0x80FFFF;
inline constexpr platform::forms::OleColor kPlainBox = 0xFFFFFF;

// Positions in twips.
QLabel* captionLabel(QWidget* window, const std::string& name, int index, const std::string& text, int left, int top,
                     int width);
QLabel* amountLabel(QWidget* window, const std::string& name, platform::forms::OleColor box, int left, int top,
                    int width, int height);

}  // namespace lumo
