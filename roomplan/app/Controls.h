#pragma once
// The designer's controls as its windows lay them out (the properties every
// control has come from platform/forms/Controls.h): its buttons, whose
// caption wraps, its centred text boxes, the click label, and the window
// frame without a control box.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <string>

#include "platform/forms/Controls.h"
#include "platform/forms/OleColor.h"
#include "platform/forms/Window.h"

namespace roomplan {

using platform::forms::arial;
using platform::forms::backColorOf;
using platform::forms::OleColor;
using platform::forms::Place;
using platform::forms::setBackColor;
using platform::forms::setForeColor;

inline constexpr OleColor kButtonPink = 0xC0C0FF;   // &H00C0C0FF
inline constexpr OleColor kButtonGreen = 0xC0FFC0;  // &H00C0FFC0
inline constexpr OleColor kSalmon = 0x8080FF;       // &H008080FF
inline constexpr OleColor kWhite = 0xFFFFFF;

QPushButton* button(QWidget* parent, const char* name, const char* caption, Place place, OleColor back, double points);
QLabel* label(QWidget* parent, const char* name, const char* caption, Place place);
QLineEdit* textBox(QWidget* parent, const char* name, const char* text, Place place);
QCheckBox* hiddenCheckBox(QWidget* parent, const char* name);

// A label whose click is an event of its own (tiles, swatches, arrows).
class ClickLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// `index`: its Index in a control array (-1: none).
ClickLabel* clickLabel(QWidget* parent, const char* name, Place place, int index = -1);

// A designer window: a fixed client area in twips, centred on the screen, a
// title bar with the caption alone (no control box), not in the task bar.
class DesignerWindow : public platform::forms::Window {
 public:
  DesignerWindow(QWidget* parent, const char* name, const char* caption, double width, double height);
};

}  // namespace roomplan
