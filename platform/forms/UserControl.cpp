/*
 * Reports the widget's size in twips and records property changes, setting the dirty flag first so
 * that the listener already finds dirty() true.
 */
#include "platform/forms/UserControl.h"

#include "platform/forms/Twips.h"

namespace platform::forms {

UserControl::UserControl(QWidget* parent) : QWidget(parent) {}

double UserControl::scaleWidth() const { return twipsFromPixels(width()); }

double UserControl::scaleHeight() const { return twipsFromPixels(height()); }

void UserControl::propertyChanged(std::string_view property) {
  dirty_ = true;
  if (changeListener_) changeListener_(property);
}

}  // namespace platform::forms
