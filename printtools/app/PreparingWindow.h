#pragma once
// PrinterScan's window, which shows only after a failure and stays until the
// user closes it: small, fixed, centred, white, without a taskbar entry,
// with the centred label "Preparando lista de impresoras disponibles en el
// sistema" in Arial Black 21.75 points.
#include <QLabel>

#include "platform/forms/Window.h"

namespace printtools {

class PreparingWindow : public platform::forms::Window {
 public:
  PreparingWindow();
  QLabel* lblPreparando() const { return label_; }

 private:
  QLabel* label_;
};

}  // namespace printtools
