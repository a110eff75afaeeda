/*
 * Answers late-bound calls with fixed results, so that tests can check what reached the class and
 * what came back. A call goes through the member table to a FakeTill method, which first records
 * itself through called() and then sets its by-ref outputs. FakeTillClass puts the class in the
 * registry and holds the one FakeTill behind every object created, so a test reads the calls, and
 * sets the error, currency and window fields, on the same instance the till is using. It has to
 * exist before the till creates its object.
 */
#include "standins/pos/tests/FakeTill.h"

#include <QPushButton>
#include <QTimer>

#include <functional>

#include "platform/automation/ClassBinding.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/debugout/DebugOut.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Window.h"
#include "standins/pos/core/Till.h"

namespace standins::pos::testing {

namespace pa = platform::automation;
using pa::methodId;
using pa::propertyId;
using pa::variableId;

namespace {

// Hands a mouse press to a plain callback, which needs no signal of its own. `touched` has to be
// set before the first press, since calling an empty std::function throws.
class Touchable : public QWidget {
 public:
  using QWidget::QWidget;
  std::function<void()> touched;

 protected:
  void mousePressEvent(QMouseEvent*) override { touched(); }
};

const pa::ClassBinding<FakeTill>& binding() {
  // Built on the first use and then shared by each bound object. The parameter names stand in the
  // order of the method's C++ parameters.
  static const pa::ClassBinding<FakeTill> members = [] {
    pa::ClassBinding<FakeTill> b("_LumoTillwarden");
    b.get("ErrorCode", variableId(0x17), &FakeTill::getErrorCode)
        .put("ErrorCode", variableId(0x17), &FakeTill::putErrorCode)
        .get("ErrorDescription", variableId(0x18), &FakeTill::getErrorDescription)
        .put("ErrorDescription", variableId(0x18), &FakeTill::putErrorDescription)
        .get("IP", propertyId(0x16), &FakeTill::getIP)
        .put("IP", propertyId(0x16), &FakeTill::putIP)
        .method("Connect", methodId(0x1A), &FakeTill::Connect)
        .method("Disconnect", methodId(0x1B), &FakeTill::Disconnect)
        .method("Change", methodId(0x1C), &FakeTill::Change, {"PaidInValue", "PaidOutValue"})
        .method("AddChange", methodId(0x1D), &FakeTill::AddChange, {"PaidInValue"})
        .method("Pay", methodId(0x1E), &FakeTill::Pay, {"ValueInCents", "PaidOutValue"})
        .method("Charge", methodId(0x1F), &FakeTill::Charge, {"ValueInCents", "PaidInValue", "PaidOutValue"})
        .method("CashBoxControl", methodId(0x20), &FakeTill::CashBoxControl,
                {"Mode", "CoinsValueInCB", "NotesValueInCB", "RemainingChange"})
        .method("Configuration", methodId(0x21), &FakeTill::Configuration)
        .method("GetAmounts", methodId(0x24), &FakeTill::GetAmounts, {"Denoms", "Quantities", "Value"})
        .method("EmptyCashBox", methodId(0x25), &FakeTill::EmptyCashBox, {"Device", "Value"})
        .method("GetLevels", methodId(0x26), &FakeTill::GetLevels, {"LevelType", "Denoms", "Levels"})
        .method("ErrorManage", methodId(0x27), &FakeTill::ErrorManage, {"code", "Description", "Device_Available"})
        .method("PaySpecific", methodId(0x2C), &FakeTill::PaySpecific, {"Amount", "PaidOutValue"})
        .get("OnErrorDiscard", variableId(0x2E), &FakeTill::getOnErrorDiscard)
        .put("OnErrorDiscard", variableId(0x2E), &FakeTill::putOnErrorDiscard)
        .get("ShowDecimals", propertyId(0x2E), &FakeTill::ShowDecimals)
        .get("AmountFactor", propertyId(0x2D), &FakeTill::AmountFactor);
    return b;
  }();
  return members;
}

}  // namespace

// Both trace lines are out before the operation's own body goes on, so Configuration has written
// "Configuration Fi" before its window opens. Without arguments the bare name is kept, with no
// space after it.
void FakeTill::called(const std::string& name, const std::string& arguments) {
  platform::debugout::write(name + " Inici");
  calls.push_back(arguments.empty() ? name : name + " " + arguments);
  platform::debugout::write(name + " Fi");
}

// Kept among the calls, but without trace lines, unlike an operation.
void FakeTill::putIP(std::string value) {
  ip = std::move(value);
  calls.push_back("IP = " + ip);
}

void FakeTill::putOnErrorDiscard(bool value) {
  onErrorDiscard = value;
  calls.push_back(std::string("OnErrorDiscard = ") + (value ? "True" : "False"));
}

bool FakeTill::Connect() {
  called("Connect");
  return true;
}

void FakeTill::Disconnect() { called("Disconnect"); }

bool FakeTill::Change(std::int32_t& PaidInValue, std::int32_t& PaidOutValue) {
  called("Change");
  PaidInValue = PaidOutValue = 500;
  return true;
}

bool FakeTill::AddChange(std::int32_t& PaidInValue) {
  called("AddChange");
  PaidInValue = 3000;
  return true;
}

bool FakeTill::Pay(std::int32_t ValueInCents, std::int32_t& PaidOutValue) {
  called("Pay", std::to_string(ValueInCents));
  // 10000 still succeeds and 10001 fails. No other operation here touches the error fields, so
  // error 27 stays readable until a later Pay succeeds or the fields are put.
  if (ValueInCents > 10000) {
    errorCode = 27;
    errorDescription = "No hay cambio suficiente";
    PaidOutValue = 0;
    return false;
  }
  errorCode = 0;
  errorDescription.clear();
  PaidOutValue = ValueInCents;
  return true;
}

bool FakeTill::Charge(std::int32_t ValueInCents, std::int32_t& PaidInValue, std::int32_t& PaidOutValue) {
  called("Charge", std::to_string(ValueInCents));
  PaidInValue = 2000;
  // The customer is taken to have paid in 2000: a charge of 1250 gives back 750, and one above
  // 2000 gives a negative number.
  PaidOutValue = 2000 - ValueInCents;
  return true;
}

bool FakeTill::CashBoxControl(std::int32_t Mode, std::int32_t& CoinsValueInCB, std::int32_t& NotesValueInCB,
                              std::int32_t& RemainingChange) {
  // Recorded before the outputs are set, because RemainingChange is also an input and its start
  // value is overwritten below.
  called("CashBoxControl", std::to_string(Mode) + ", " + std::to_string(RemainingChange));
  CoinsValueInCB = 1200;
  NotesValueInCB = 5000;
  // Mode 15 hands the caller's value back, so 1250 stays 1250; another mode answers 8000.
  RemainingChange = Mode == 15 ? RemainingChange : 8000;
  return true;
}

bool FakeTill::Configuration() {
  called("Configuration");
  if (!configurationWindow) return true;
  // The window lives on the stack and owns its buttons and pictures as their Qt parent, so they go
  // with it when the method returns. Hiding it is what lets showModal return.
  platform::forms::Window window("Parametros");
  auto* accept = new QPushButton("&Aceptar", &window);
  QObject::connect(accept, &QPushButton::clicked, &window, &QWidget::hide);
  // A button that opens a window of its own, which closes by itself when
  // nobody closes it within 3 s.
  auto* more = new QPushButton("Mas", &window);
  more->move(0, 70);
  QObject::connect(more, &QPushButton::clicked, &window, [this] {
    calls.push_back("Maximos");
    platform::forms::Window sub("Maximos");
    auto* close = new QPushButton("Cerrar", &sub);
    QObject::connect(close, &QPushButton::clicked, &sub, &QWidget::hide);
    // With `sub` as its context the timer is dropped when the window is destroyed first, so the
    // captured reference is not used after a normal close.
    QTimer::singleShot(3000, &sub, [this, &sub] {
      calls.push_back("Maximos left open");
      sub.hide();
    });
    sub.showModal();
    calls.push_back("Maximos closed");
  });
  // A control array: a touch on a picture counts it.
  for (int i = 0; i < 3; ++i) {
    auto* picture = new Touchable(&window);
    // Name and index together make the control findable as "ImgCoin(2)".
    platform::forms::nameControl(picture, "ImgCoin", i);
    picture->move(10 + 30 * i, 40);
    picture->resize(25, 25);
    // The index is captured by value, since the press comes after the loop has moved on.
    picture->touched = [this, i] { calls.push_back("touched " + std::to_string(i)); };
  }
  window.showModal();
  calls.push_back("Configuration closed");
  return true;
}

bool FakeTill::GetAmounts(std::string& Denoms, std::string& Quantities, std::int32_t& Value) {
  called("GetAmounts");
  Denoms = "5,10";
  Quantities = "3,0";
  Value = 15;
  return true;
}

bool FakeTill::EmptyCashBox(std::int32_t Device, std::int32_t& Value) {
  called("EmptyCashBox", std::to_string(Device));
  // Another device is refused with Value left as the caller passed it; the call has been recorded
  // all the same.
  if (Device != 0 && Device != 1) return false;
  Value = Device == 0 ? 1200 : 5000;
  return true;
}

bool FakeTill::GetLevels(std::int32_t LevelType, std::string& Denoms, std::string& Levels) {
  called("GetLevels", std::to_string(LevelType));
  Denoms = "1,2,500";
  Levels = LevelType == 1 ? "500,500,50" : "10,10,5";
  return true;
}

bool FakeTill::ErrorManage(std::int32_t code, std::string Description, bool& Device_Available) {
  called("ErrorManage", std::to_string(code) + ", " + Description);
  Device_Available = true;
  return true;
}

bool FakeTill::PaySpecific(std::int32_t Amount, std::int32_t& PaidOutValue) {
  called("PaySpecific", std::to_string(Amount));
  PaidOutValue = Amount;
  return true;
}

FakeTillClass::FakeTillClass() {
  // The factory holds its own share of the FakeTill and wraps that same instance at each creation.
  // The member `till` is initialised before this body runs, so the captured pointer is already
  // set.
  pa::registerClass(kTillProgId, [till = till]() -> std::shared_ptr<pa::Dispatch> {
    return std::make_shared<pa::BoundObject<FakeTill>>(till, binding());
  });
}

FakeTillClass::~FakeTillClass() { pa::unregisterClass(kTillProgId); }

}  // namespace standins::pos::testing
