#pragma once
// The few controls of the payment windows that plain Qt widgets do not
// stand for:
// - `LabelW`: the label of the controls pack the windows use beside the
//   plain label (`QLabel`); PintaForm recolours plain labels only.
// - `Shape`: a rectangle or rounded rectangle with a border and an optional
//   fill, drawn behind other controls; PintaForm gives it the text colour
//   as its border colour.
// The properties every control has come from platform/forms/Controls.h.
#include <QLabel>
#include <QWidget>

#include "platform/forms/Controls.h"
#include "platform/forms/OleColor.h"

namespace lumo {

class LabelW : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
};

class Shape : public QWidget {
  Q_OBJECT
 public:
  explicit Shape(QWidget* parent = nullptr) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

  platform::forms::OleColor BorderColor = 0xFFFFFF;
  int BorderWidth = 1;   // pixels
  int CornerRadius = 0;  // pixels; 0 for a plain rectangle
  bool Filled = false;
  platform::forms::OleColor FillColor = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

using platform::forms::arial;
using platform::forms::foreColorOf;
using platform::forms::setBackColor;
using platform::forms::setForeColor;

}  // namespace lumo
