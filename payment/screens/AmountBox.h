#pragma once
// The parts the money windows are drawn with: a white caption label
// (Arial 12) over an amount label in large type (Arial 21.75) on a filled
// box, the command buttons, and the window's dark background.
#include <QLabel>
#include <QPushButton>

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
QPushButton* commandButton(QWidget* window, const std::string& name, const std::string& text, int left, int top,
                           int width = 1455, int height = 495);
// A caption too wide for its button goes on two lines, broken at the last
// blank that lets the first line fit, as the designed buttons wrapped it.
// Run it once the caption is final (after the window's translation).
void wrapCaption(QPushButton& button);

}  // namespace lumo
