#pragma once
// Keeps a window above all others (or lets it go back among them), in its
// place and at its size.
#include <QWidget>

namespace lumo {

void SetTopmost(QWidget& window, bool topmost);

}  // namespace lumo
