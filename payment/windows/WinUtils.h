#pragma once
// Rounded corners and a drop shadow for the borderless windows.
#include <QWidget>

#include <cstdint>

namespace lumo {

class WinUtils {
 public:
  // A drop shadow is the window manager's to draw; Qt gives a program no
  // way to ask for one, so this does nothing.
  void Shadow(QWidget& window);
  // Clips the window to a rectangle with rounded corners over its drawing
  // area; `Radio` is the size of the corner ellipse in pixels.
  void Redondea(QWidget& window, std::int32_t Radio);
};

}  // namespace lumo
