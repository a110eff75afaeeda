#pragma once
// A window's controls in a property bag: one nested bag per named control
// (its object name), holding the position and size the window gave it, in
// twips ("Left", "Top", "Width", "Height"), then the control's own properties.
#include <string>

#include "platform/forms/PropertyBag.h"

class QWidget;

namespace platform::forms {

void saveControls(const QWidget& window, PropertyBag& bag);

// Loads every named control of the window from its entry; a control without
// an entry starts as a new instance. Stops at the first control that fails.
bool loadControls(QWidget& window, const PropertyBag& bag, std::string& error);

}  // namespace platform::forms
