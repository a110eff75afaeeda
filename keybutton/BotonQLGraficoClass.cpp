/*
 * Lets late-bound callers work a keypad button by member name or dispatch id. A call goes from
 * ButtonObject through the binding table to ButtonFace, which converts the value and hands it to
 * the BotonQLGrafico widget; a click travels the other way, from the Qt signal to raiseEvent. The
 * objects come either from createButton, which makes a button and holds a share in its lifetime,
 * or from botonQLGraficoObject, which wraps a button that a window owns. Either way the widget can
 * be destroyed first, so each member checks that it still exists.
 */
#include "keybutton/BotonQLGraficoClass.h"

#include <QApplication>
#include <QPointer>

#include "keybutton/BotonQLGrafico.h"
#include "keybutton/StandardObjects.h"
#include "platform/automation/ClassBinding.h"
#include "platform/automation/ClassRegistry.h"

namespace keybutton {

namespace pa = platform::automation;
using platform::forms::toVbBoolean;

namespace {

// The button as late-bound callers see it: colours travel as Long, Booleans
// as Boolean, the font and the picture as objects.
class ButtonFace {
 public:
  ButtonFace(BotonQLGrafico& button, std::shared_ptr<BotonQLGrafico> owned)
      : button_(&button), owned_(std::move(owned)) {}

  // QPointer becomes null by itself when the widget is destroyed, so a caller still holding the
  // face gets an automation error here instead of reaching freed memory. New members should go
  // through this function too, not through button_.
  BotonQLGrafico& button() const {
    if (!button_) throw pa::AutomationError(pa::errors::kObjectRequired, "the button no longer exists");
    return *button_;
  }

  std::shared_ptr<pa::Dispatch> Fuente() const { return fontObject(button().get_Fuente()); }
  void setFuente(std::shared_ptr<pa::Dispatch> object) {
    // Tested before the conversion because fontOf gives null both for no object and for an object
    // that is not a font, and the two cases raise different errors.
    if (!object) throw pa::AutomationError(pa::errors::kObjectRequired);
    auto font = fontOf(object);
    if (!font) throw pa::AutomationError(pa::errors::kTypeMismatch);
    button().putref_Fuente(std::move(font));
  }
  // The bits of a colour pass through unchanged. One with the top bit set, such as the system
  // colour 0x8000000F, reads as the negative Long -2147483633, and the cast in the setter turns it
  // back.
  int32_t ForeColor() const { return int32_t(button().get_ForeColor()); }
  void setForeColor(int32_t c) { button().put_ForeColor(OleColor(c)); }
  int32_t BackColor() const { return int32_t(button().get_BackColor()); }
  void setBackColor(int32_t c) { button().put_BackColor(OleColor(c)); }
  // A true VbBoolean is -1, so the Boolean getters compare with zero and not with 1.
  bool NoCap() const { return button().get_NoCap() != 0; }
  void setNoCap(bool v) { button().put_NoCap(toVbBoolean(v)); }
  std::string Caption() const { return button().get_Caption(); }
  void setCaption(std::string text) { button().put_Caption(text); }
  bool Border() const { return button().get_Border() != 0; }
  void setBorder(bool v) { button().put_Border(toVbBoolean(v)); }
  int32_t BorderColor() const { return int32_t(button().get_BorderColor()); }
  void setBorderColor(int32_t c) { button().put_BorderColor(OleColor(c)); }
  bool PressEffect() const { return button().get_PressEffect() != 0; }
  void setPressEffect(bool v) { button().put_PressEffect(toVbBoolean(v)); }
  int32_t BackColorEff() const { return int32_t(button().get_BackColorEff()); }
  void setBackColorEff(int32_t c) { button().put_BackColorEff(OleColor(c)); }
  int32_t ForeColorEff() const { return int32_t(button().get_ForeColorEff()); }
  void setForeColorEff(int32_t c) { button().put_ForeColorEff(OleColor(c)); }
  void SimulaClick() { button().SimulaClick(); }
  std::shared_ptr<pa::Dispatch> Picture() const { return pictureObject(button().get_Picture()); }
  void setPicture(std::shared_ptr<pa::Dispatch> object) {
    std::shared_ptr<StdPicture> picture;
    // Unlike the font, a null object is accepted here and passed on as a null picture; only an
    // object that is not a picture raises the error.
    if (object && !(picture = pictureOf(object))) throw pa::AutomationError(pa::errors::kTypeMismatch);
    button().putref_Picture(std::move(picture));
  }
  int32_t PicAlign() const { return button().get_PicAlign(); }
  void setPicAlign(int32_t v) { button().put_PicAlign(v); }
  bool PicBorder() const { return button().get_PicBorder() != 0; }
  void setPicBorder(bool v) { button().put_PicBorder(toVbBoolean(v)); }
  bool Enabled() const { return button().get_Enabled() != 0; }
  void setEnabled(bool v) { button().put_Enabled(toVbBoolean(v)); }

 private:
  QPointer<BotonQLGrafico> button_;
  std::shared_ptr<BotonQLGrafico> owned_;  // set for a button made by CreateObject
};

// Gives the binding table the name and the empty argument list of the event. The click itself is
// raised by ButtonObject under the same dispatch id.
struct ButtonEvents {
  void Click() {}
};

const pa::ClassBinding<ButtonFace>& binding() {
  // Built on the first call and shared by all button objects after that. Being a local static, it
  // is also ready for code that asks for the type information while the library is still loading.
  static const auto b = [] {
    using F = ButtonFace;
    pa::ClassBinding<F> c("_BotonQLGrafico");
    // The getter and setter of a property share one dispatch id, since automation tells them apart
    // by the kind of call. Fuente and Picture use putRef because they are assigned as objects.
    c.get("Fuente", 0x6803000D, &F::Fuente)
        .putRef("Fuente", 0x6803000D, &F::setFuente)
        .get("ForeColor", 0x6803000C, &F::ForeColor)
        .put("ForeColor", 0x6803000C, &F::setForeColor)
        .get("BackColor", 0x6803000B, &F::BackColor)
        .put("BackColor", 0x6803000B, &F::setBackColor)
        .get("NoCap", 0x6803000A, &F::NoCap)
        .put("NoCap", 0x6803000A, &F::setNoCap)
        .get("Caption", 0x68030009, &F::Caption)
        .put("Caption", 0x68030009, &F::setCaption)
        .get("Border", 0x68030008, &F::Border)
        .put("Border", 0x68030008, &F::setBorder)
        .get("BorderColor", 0x68030007, &F::BorderColor)
        .put("BorderColor", 0x68030007, &F::setBorderColor)
        .get("PressEffect", 0x68030006, &F::PressEffect)
        .put("PressEffect", 0x68030006, &F::setPressEffect)
        .get("BackColorEff", 0x68030005, &F::BackColorEff)
        .put("BackColorEff", 0x68030005, &F::setBackColorEff)
        .get("ForeColorEff", 0x68030004, &F::ForeColorEff)
        .put("ForeColorEff", 0x68030004, &F::setForeColorEff)
        .method("SimulaClick", 0x6003001C, &F::SimulaClick)
        .get("Picture", 0x68030003, &F::Picture)
        .putRef("Picture", 0x68030003, &F::setPicture)
        .get("PicAlign", 0x68030002, &F::PicAlign)
        .put("PicAlign", 0x68030002, &F::setPicAlign)
        .get("PicBorder", 0x68030001, &F::PicBorder)
        .put("PicBorder", 0x68030001, &F::setPicBorder)
        .get("Enabled", 0x68030000, &F::Enabled)
        .put("Enabled", 0x68030000, &F::setEnabled)
        .event(std::string(clickEvent), clickDispId, &ButtonEvents::Click);
    return c;
  }();
  return b;
}

class ButtonObject : public pa::BoundObject<ButtonFace> {
 public:
  explicit ButtonObject(std::shared_ptr<ButtonFace> face) : BoundObject(face, binding()) {
    clicks_ = QObject::connect(&face->button(), &BotonQLGrafico::Click, [this] { raiseEvent(clickDispId, {}); });
  }
  // The connected lambda holds a bare this, and a window's button can outlive this object, so the
  // connection must be cut before the object goes.
  ~ButtonObject() override { QObject::disconnect(clicks_); }

 private:
  QMetaObject::Connection clicks_;
};

// CreateObject: a new instance on no window. Placing it on one hands it to
// that window, which then deletes it. A process without a GUI gets nothing.
std::shared_ptr<pa::Dispatch> createButton() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  auto* raw = new BotonQLGrafico();
  raw->initNew();
  // The deleter ignores its argument and asks the guard. A button never placed has no parent and
  // is deleted with its last face; one placed on a window is left to that window; one the window
  // has already deleted leaves the guard null, so nothing is deleted twice.
  std::shared_ptr<BotonQLGrafico> owned(raw, [guard = QPointer<BotonQLGrafico>(raw)](BotonQLGrafico*) {
    if (guard && !guard->parent()) delete guard.data();
  });
  return std::make_shared<ButtonObject>(std::make_shared<ButtonFace>(*raw, std::move(owned)));
}

// Initialising this constant is what performs the registration, so it must stay even though
// nothing here reads it.
const bool registered = pa::registerClass(std::string(progId), createButton);

}  // namespace

const pa::TypeInfo& botonQLGraficoTypeInfo() { return binding().typeInfo(); }

// Passes no owner, so dropping the returned object leaves the button alone. Each call makes a new
// object with its own connection to Click.
std::shared_ptr<pa::Dispatch> botonQLGraficoObject(BotonQLGrafico& button) {
  return std::make_shared<ButtonObject>(std::make_shared<ButtonFace>(button, nullptr));
}

}  // namespace keybutton
