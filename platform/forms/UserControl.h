#pragma once
// Base of the controls a window holds as embedded objects: property-bag
// persistence (new instance, load, save), the ambient properties of the
// holder, the scale size in twips, and the property-change notification
// that makes the control dirty for its container.
#include <functional>
#include <string>
#include <string_view>

#include <QWidget>

#include "platform/forms/Ambient.h"
#include "platform/forms/PropertyBag.h"

namespace platform::forms {

class UserControl : public QWidget {
 public:
  explicit UserControl(QWidget* parent = nullptr);

  // A new instance: the control's own initial values.
  virtual void initNew() = 0;
  // Reads the control's properties from the bag; a value of the wrong kind
  // fails with the reason (the properties before it are already applied).
  virtual bool load(const PropertyBag& bag, std::string& error) = 0;
  virtual void save(PropertyBag& bag) const = 0;

  AmbientProperties ambient() const { return ambientFor(*this); }

  // Inner size in twips (one scale unit is one twip).
  double scaleWidth() const;
  double scaleHeight() const;

  // The container hears of property changes through this listener.
  using ChangeListener = std::function<void(std::string_view property)>;
  void setChangeListener(ChangeListener listener) { changeListener_ = std::move(listener); }
  bool dirty() const { return dirty_; }
  void clearDirty() { dirty_ = false; }

 protected:
  void propertyChanged(std::string_view property);

 private:
  ChangeListener changeListener_;
  bool dirty_ = false;
};

}  // namespace platform::forms
