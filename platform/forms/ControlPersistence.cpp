/*
 * Saves and restores a window's user controls through nested property bags keyed by object name.
 * Both directions make the same recursive search and skip controls without a name, so names must
 * be unique within the window, nested containers included. Controls loaded before a failure keep
 * their new state.
 */
#include "platform/forms/ControlPersistence.h"

#include <QWidget>

#include "platform/forms/Twips.h"
#include "platform/forms/UserControl.h"

namespace platform::forms {
namespace {

constexpr const char* geometryKeys[] = {"Left", "Top", "Width", "Height"};

}  // namespace

void saveControls(const QWidget& window, PropertyBag& bag) {
  for (const UserControl* control : window.findChildren<UserControl*>()) {
    if (control->objectName().isEmpty()) continue;
    auto own = std::make_shared<PropertyBag>();
    const QRect g = control->geometry();
    const int pixels[] = {g.x(), g.y(), g.width(), g.height()};
    // Pixels become twips here and loadControls turns them back, each relative to the control's
    // own parent.
    for (int i = 0; i < 4; ++i) own->writeProperty(geometryKeys[i], std::int64_t(twipsFromPixels(pixels[i])));
    control->save(*own);
    bag.writeProperty(control->objectName().toStdString(), std::shared_ptr<const PropertyBag>(std::move(own)));
  }
}

bool loadControls(QWidget& window, const PropertyBag& bag, std::string& error) {
  for (UserControl* control : window.findChildren<UserControl*>()) {
    if (control->objectName().isEmpty()) continue;
    const std::string name = control->objectName().toStdString();
    std::shared_ptr<const PropertyBag> own;
    if (!bag.readBag(name, own, error)) return false;
    if (!own) {
      control->initNew();
      continue;
    }
    const QRect g = control->geometry();
    const int current[] = {g.x(), g.y(), g.width(), g.height()};
    double twips[4];
    for (int i = 0; i < 4; ++i) {
      // The current geometry is passed along as the default. All four numbers are read before the
      // control moves, so a failed one leaves it in place.
      if (!own->readNumber(geometryKeys[i], twipsFromPixels(current[i]), twips[i], error)) {
        error = name + ": " + error;
        return false;
      }
    }
    // The control has its stored place and size before its own load runs.
    moveInTwips(*control, twips[0], twips[1], twips[2], twips[3]);
    if (!control->load(*own, error)) {
      error = name + ": " + error;
      return false;
    }
  }
  return true;
}

}  // namespace platform::forms
