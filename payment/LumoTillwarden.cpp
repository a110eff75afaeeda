#include "payment/LumoTillwarden.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <vector>

#include "cashclient/TWarden.h"
#include "payment/core/CommaList.h"
#include "payment/core/IconsManager.h"
#include "payment/core/MachineAddress.h"
#include "payment/core/MachineOperations.h"
#include "payment/core/ModIdi.h"
#include "payment/core/MultiLanPar.h"
#include "payment/core/Reconnection.h"
#include "payment/screens/Anadir.h"
#include "payment/screens/Caja.h"
#include "payment/screens/Cambio.h"
#include "payment/screens/Cobrar.h"
#include "payment/screens/Pagar.h"
#include "payment/windows/Errores.h"
#include "payment/windows/FondoEspera.h"
#include "payment/windows/LumoWindow.h"
#include "payment/windows/ModIntegra.h"
#include "payment/windows/Parametros.h"
#include "platform/automation/AutomationError.h"
#include "platform/debugout/DebugOut.h"
#include "platform/forms/Wait.h"
#include "platform/winpath/WinPath.h"
#include "wire/ErrorCodes.h"
#include "wire/MachineStates.h"

namespace lumo {

namespace pa = platform::automation;

namespace {

constexpr std::int32_t kBackColor = 0x303030;
constexpr std::int32_t kWhite = 0xFFFFFF;

// The change window paid its picked pieces: `amount` in all, or less when
// the operator refused the coins at the max-coins question.
bool paidAsPicked(const Cambio& w, std::int32_t amount) {
  return w.ValorPagado == amount || (w.coinsRejected() && w.ValorPagado < amount);
}

void trace(const std::string& line) { platform::debugout::write(line); }

// Sets a flag for the life of the scope, so that every way out of an
// operation, a raised error included, clears it.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

// An argument the operation cannot act on: refused before any window or
// frame, as the automation error for a bad argument.
[[noreturn]] void refuseArgument(const std::string& name, const std::string& why) {
  trace(name + " Inici");
  throw pa::AutomationError(pa::errors::kInvalidCall,
                            pa::errors::describe(pa::errors::kInvalidCall) + ": " + name + " " + why);
}

// Raises what the machine reported and the client still holds, within a
// second: the client raises its events every 50 ms while nothing waits.
void raiseReported(tw::_TWarden& TW) {
  constexpr int kSliceMs = 50, kSlices = 20;
  for (int slice = 0; slice < kSlices && TW.eventsQueued(); ++slice) platform::forms::waitForMessages(kSliceMs);
}

std::uint8_t asByte(std::int32_t value) {
  if (value < 0 || value > 255) throw pa::AutomationError(pa::errors::kOverflow);
  return std::uint8_t(value);
}

}  // namespace

LumoTillwarden::LumoTillwarden()
    : TW_(std::make_unique<tw::TWarden>()), feed_(std::make_unique<OperationFeed>(*TW_, DG_)) {
  DG_.TW = TW_.get();
  owed_ = std::make_unique<OwedEmptying>(DG_, [this] { return !Busy; });
  DG_.BGColor = kBackColor;
  DG_.InvColor = kWhite;
  // Through the put, as every new instance does: the address is the
  // library's, so creating an object resets it for all.
  setIP("127.0.0.1");
}

LumoTillwarden::~LumoTillwarden() {
  // A live link is ended in order; a lost one has nothing left to end.
  try {
    if (EnsureConnected()) TW_->Terminate();
  } catch (...) {
  }
  DG_.im.reset();
  owed_.reset();
  DG_.TW = nullptr;
  feed_.reset();
  TW_.reset();
}

std::int32_t LumoTillwarden::BackColor() const { return std::int32_t(DG_.BGColor); }

void LumoTillwarden::setBackColor(std::int32_t value) {
  if (!EnsureConnected()) return;
  const std::int32_t inverse = checkedInt32(std::int64_t(kWhite) - value);
  DG_.BGColor = platform::forms::OleColor(value);
  DG_.InvColor = platform::forms::OleColor(inverse);
  DG_.ColorEdit = true;
  if (DG_.im) DG_.im->SetBackColor();
}

std::int32_t LumoTillwarden::InverseColor() const { return std::int32_t(DG_.InvColor); }

void LumoTillwarden::setInverseColor(std::int32_t value) {
  if (!EnsureConnected()) return;
  DG_.InvColor = platform::forms::OleColor(value);
  DG_.ColorEdit = true;
}

std::string LumoTillwarden::IP() const { return lumo::IP(); }

void LumoTillwarden::setIP(const std::string& value) {
  if (value.find_first_not_of(' ') == std::string::npos) return;
  lumo::setIP(value);
}

bool LumoTillwarden::EnsureConnected() {
  if (!Connected) return false;
  switch (TW_->State()) {
    case wire::kStateOff:
      // The link is gone (the controller went away or closed it): the
      // object is no longer connected, so the operation connects again
      // instead of failing on a dead link.
      Connected = false;
      return false;
    case wire::kStateStopped:
      // An operation of ours still open there is the settle's to reset,
      // within its bound and with its balance told: a reset here would wait
      // its whole reply time and drop that operation unheard.
      return DG_.operations.open() || TW_->Reset();
    default:
      return true;
  }
}

const std::shared_ptr<MultiLanPar>& LumoTillwarden::multiLan() {
  if (!Mu_) Mu_ = std::make_shared<MultiLanPar>();
  return Mu_;
}

bool LumoTillwarden::Connect() {
  trace("Connect Inici");
  // A link lost since the last connection (the client's state reads 0) is
  // none: a host that connects after a call told the loss gets a new link,
  // not a True for the dead one.
  if (Connected && TW_->State() == wire::kStateOff) Connected = false;
  if (Connected) {
    trace("Connect Fi 2");
    return true;
  }
  if (Busy) {
    trace("Connect Fi 3");
    return false;
  }
  // An operation of ours still open when the old link ended (lost under
  // its window or under its settle, or on a link before it).
  Reconnection again(DG_.operations, leftMachine_);
  bool result = false;
  {
    FlagScope busy(Busy);
    DG_.MultiLan = multiLan();
    DG_.im = std::make_shared<IconsManager>();
    FondoEspera window;
    window.setDG(DG_);
    window.LblInfo->setText(QString::fromStdString(TextComu("Lit27", "Inicializando Tillwarden .")));
    window.ModoConnect = 1;
    window.Told = again.toldBefore();
    window.showModal();
    ErrorCode_ = window.Errno;
    ErrorDescription_ = window.ErrDes;
    Connected = result = window.Correcte;
    // The machine still runs that operation, stopped or taking money (the
    // connection found it by its number): it is left as a window would have
    // left it, and settled before the next operation, so that no command of
    // that operation goes into it. The connection told the balance it holds,
    // or a connection before it did.
    if (result && again.opened(OnErrorDiscard_, TW_->eventsRead(), window.Told)) left_.windowReturned();
    // What the machine reported of the start-up (its state) is raised here:
    // raised later, it would reach the call's window as a report of its
    // own operation (a window paying picked pieces greys its buttons at a
    // state of rest).
    if (result) raiseReported(*TW_);
    window.unload();
    if (result) {
      owed_->linkStarted();
      owed_->settle();
    }
  }
  trace("Connect Fi");
  return result;
}

void LumoTillwarden::Disconnect() {
  trace("Disconnect Inici");
  if (Connected) {
    TW_->Terminate();
    Connected = false;
  }
  // Every window of the library, whichever object opened it; the host's
  // own windows stay.
  for (platform::forms::Window* window : platform::forms::loadedWindows())
    if (dynamic_cast<LumoWindow*>(window) || dynamic_cast<DevolverWindow*>(window)) window->unload();
  // A connection or operation of this object that is still running (the
  // host disconnected from inside it) goes on with the texts and pictures.
  if (!Busy) {
    Mu_.reset();
    DG_.MultiLan.reset();
    DG_.im.reset();
  }
  trace("Disconnect Fi");
}

// A link that dies under the settle (its commands and the question of the
// machine's state unanswered) is told by this call, as its own commands
// would tell it: a reconnection here would open the operation with the host
// unaware of the loss, beside what the machine may still hold. The next
// call connects again. An operation left that the machine did not end in
// time is still open there: this call begins none beside it, and tells it
// as a stop not carried out in time.
bool LumoTillwarden::settleLeftOperation() {
  if (Busy) return true;
  // Its box and its waits serve the host's timers: a nested operation is
  // refused meanwhile.
  FlagScope busy(Busy);
  const bool linked = Connected && TW_->State() != wire::kStateOff;
  const bool ended = left_.settle(OnErrorDiscard_) != Settle::State::Unended;
  if (linked && TW_->State() == wire::kStateOff) {
    Connected = false;
    // A command whose reply wait the loss ended (a reset, a close) tells
    // only that no reply came (92): the call tells the loss.
    const bool told = TW_->ErrorCode() == wire::kErrServiceLink;
    ErrorCode_ = wire::kErrServiceLink;
    ErrorDescription_ = told ? TW_->ErrorDescription() : machineErrorText(wire::kErrServiceLink);
    return false;
  }
  if (ended) return true;
  ErrorCode_ = wire::kErrCommandTimeout;
  ErrorDescription_ = TextError(ErrorCode_, machineErrorText(ErrorCode_));
  return false;
}

void LumoTillwarden::settleOwedEmptying() {
  if (!owed_->owed()) return;
  // Its waits serve the host's timers: a nested operation is refused meanwhile.
  FlagScope busy(Busy);
  owed_->settle();
}

bool LumoTillwarden::toldAsRequested(bool result, bool fits) {
  if (!result || fits) return result;
  // Not a word of the machine's list: no text of Lang.ini's stands in for it.
  ErrorCode_ = wire::kErrUnexpected;
  ErrorDescription_ = "El informe de la máquina no cuadra con la operación pedida";
  return false;
}

bool LumoTillwarden::linked() { return EnsureConnected() || (Connect() && settleLeftOperation()); }

bool LumoTillwarden::admitted(const std::string& name) {
  trace(name + " Inici");
  if (Busy) {
    trace(name + " Fi 2");
    return false;
  }
  // Before the connection check, which resets a stopped machine and so
  // loses what its operation holds.
  if (!settleLeftOperation() || !linked()) {
    trace(name + " Fi 3");
    return false;
  }
  settleOwedEmptying();
  if (DG_.levelsUnread()) DG_.refreshAfterMoneyMoved();
  return true;
}

bool LumoTillwarden::modelAdmitted(const std::string& name) {
  trace(name + " Inici");
  if (!settleLeftOperation() || !linked()) {
    trace(name + " Fi 2");
    return false;
  }
  if (Busy) {
    trace(name + " Fi");
    return false;
  }
  settleOwedEmptying();
  if (DG_.levelsUnread()) DG_.refreshAfterMoneyMoved();
  return true;
}

template <class W>
void LumoTillwarden::takeError(const W& window, Discard discard) {
  ErrorCode_ = window.Errno;
  ErrorDescription_ = window.ErrDes;
  if (!OnErrorDiscard_ || ErrorCode_ == 0 || discard == Discard::None) return;
  // A call the machine refused began nothing, and one whose operation ended
  // or rested there has nothing left at the machine: an operation it runs
  // is another till's, and not this till's to drop.
  if (DG_.operations.holdsAnothers(TW_->State())) return;
  if (discard == Discard::Both) TW_->DiscardOperation(255);
  TW_->DiscardPayOperation();
}

template <class W, class Prepare, class Finish>
bool LumoTillwarden::showWindow(const std::string& name, Discard discard, bool movesMoney, Prepare prepare,
                                Finish finish) {
  bool result = false;
  {
    FlagScope busy(Busy);
    // The window's texts list the library's folder once, not once a text.
    const platform::winpath::ListingScope lookups;
    W window;
    prepare(window);
    window.showModal();
    takeError(window, discard);
    result = finish(window);
    if (movesMoney) {
      DG_.refreshAfterMoneyMoved();
      left_.windowReturned();
    }
    window.unload();
  }
  trace(name + " Fi");
  return result;
}

bool LumoTillwarden::Charge(std::int32_t ValueInCents, std::int32_t& PaidInValue, std::int32_t& PaidOutValue) {
  if (!admitted("Charge")) return false;
  return showWindow<Cobrar>(
      "Charge", Discard::Both, true,
      [&](Cobrar& w) {
        w.DG = &DG_;
        w.Import = ValueInCents;
      },
      [&](const Cobrar& w) {
        PaidInValue = w.Introduit;
        PaidOutValue = w.Canvi;
        // Coins of the change the operator rejected stay owed to the customer.
        const std::int32_t kept = w.Introduit - w.Canvi;
        return toldAsRequested(w.Correcte, kept == ValueInCents || (w.coinsRejected() && kept > ValueInCents));
      });
}

bool LumoTillwarden::Pay(std::int32_t ValueInCents, std::int32_t& PaidOutValue) {
  if (!admitted("Pay")) return false;
  if (ValueInCents == 0) {
    PaidOutValue = 0;
    trace("Pay Fi 4");
    return true;
  }
  return showWindow<Pagar>(
      "Pay", Discard::PayOnly, true,
      [&](Pagar& w) {
        w.DG = &DG_;
        w.Import = ValueInCents;
      },
      [&](const Pagar& w) {
        PaidOutValue = w.Pagat;
        return toldAsRequested(w.Correcte, w.Pagat == ValueInCents || (w.coinsRejected() && w.Pagat < ValueInCents));
      });
}

bool LumoTillwarden::Change(std::int32_t& PaidInValue, std::int32_t& PaidOutValue) {
  if (!admitted("Change")) return false;
  return showWindow<Cambio>(
      "Change", Discard::Both, true, [&](Cambio& w) { w.DG = &DG_; },
      [&](const Cambio& w) {
        PaidInValue = w.ValorEntrado;
        PaidOutValue = w.ValorPagado;
        return toldAsRequested(w.Correcte, paidAsPicked(w, w.ValorEntrado));
      });
}

bool LumoTillwarden::AddChange(std::int32_t& PaidInValue) {
  if (!admitted("AddChange")) return false;
  return showWindow<Añadir>(
      "AddChange", Discard::Both, true, [&](Añadir& w) { w.DG = &DG_; },
      [&](const Añadir& w) {
        PaidInValue = checkedInt32(std::int64_t(w.Afegit) - w.Pagat);
        return w.Correcte;
      });
}

bool LumoTillwarden::PaySpecific(std::int32_t Amount, std::int32_t& PaidOutValue) {
  // The change window would take an amount of nothing for a change of
  // money and accept the customer's.
  if (Amount <= 0) refuseArgument("PaySpecific", "no paga un importe de " + std::to_string(Amount));
  if (!admitted("PaySpecific")) return false;
  return showWindow<Cambio>(
      "PaySpecific", Discard::PayOnly, true,
      [&](Cambio& w) {
        w.DG = &DG_;
        w.credit = Amount;
      },
      [&](const Cambio& w) {
        PaidOutValue = w.ValorPagado;
        // Nothing paid is the operator's Cancelar before any piece went.
        return toldAsRequested(w.Correcte, w.ValorPagado == 0 || paidAsPicked(w, Amount));
      });
}

bool LumoTillwarden::CashBoxControl(CBC_Modes Mode, std::int32_t& CoinsValueInCB, std::int32_t& NotesValueInCB,
                                    std::int32_t& RemainingChange) {
  // A mode outside the enumeration would give the cash-box window a byte it
  // cannot take, or show the wait window with no job that would end it.
  const bool screen = Mode >= 0 && Mode <= 6;
  if (!screen && Mode != CBC_Blind && Mode != CBC_Blind_By_Value)
    refuseArgument("CashBoxControl", "no tiene el modo " + std::to_string(std::int32_t(Mode)));
  if (Mode == CBC_Blind_By_Value && RemainingChange < 0)
    refuseArgument("CashBoxControl", "no puede dejar un cambio de " + std::to_string(RemainingChange));
  if (!admitted("CashBoxControl")) return false;
  if (!screen) return blindClosing(Mode, CoinsValueInCB, NotesValueInCB, RemainingChange);
  return showWindow<Caja>(
      "CashBoxControl", Discard::Both, false,
      [&](Caja& w) {
        w.DG = &DG_;
        w.Modo = std::uint8_t(Mode);
      },
      [&](const Caja& w) {
        if (!w.Correcte) return false;
        // The window hands its amounts over in cents; what does not fit
        // the caller's 32 bits is refused before any output is written.
        const std::int32_t coins = checkedInt32(w.coinsValueInCB());
        const std::int32_t notes = checkedInt32(w.notesValueInCB());
        const std::int32_t change = checkedInt32(w.remainingChange());
        CoinsValueInCB = coins;
        NotesValueInCB = notes;
        RemainingChange = change;
        return true;
      });
}

bool LumoTillwarden::blindClosing(CBC_Modes Mode, std::int32_t& CoinsValueInCB, std::int32_t& NotesValueInCB,
                                  std::int32_t& RemainingChange) {
  return showWindow<FondoEspera>(
      "CashBoxControl", Discard::Both, false,
      [&](FondoEspera& w) {
        w.setDG(DG_);
        w.LblInfo->setText(QString::fromStdString(TextComu("Lit28", "Restableciendo niveles iniciales...")));
        w.ModoConnect = Mode == CBC_Blind ? 2 : 3;
        if (Mode == CBC_Blind_By_Value) w.ValChange = RemainingChange;
      },
      [&](const FondoEspera& w) {
        if (!w.Correcte) return false;
        CoinsValueInCB = w.ValCoinsCB;
        NotesValueInCB = w.ValNotesCB;
        RemainingChange = w.ValChange;
        return true;
      });
}

bool LumoTillwarden::Configuration() {
  if (!admitted("Configuration")) return false;
  return showWindow<Parametros>(
      "Configuration", Discard::None, false,
      [&](Parametros& w) {
        w.DG = &DG_;
        w.Mu = multiLan();
        w.Form_Load();
      },
      [](const Parametros& w) { return w.Correcte; });
}

bool LumoTillwarden::ErrorManage(std::int32_t code, const std::string& Description, bool& Device_Available) {
  if (!admitted("ErrorManage")) return false;
  return showWindow<Errores>(
      "ErrorManage", Discard::None, false,
      [&](Errores& w) {
        w.DG = &DG_;
        w.IntCode = code;
        w.IntDescription = Description;
        w.Form_Load();
      },
      [&](const Errores& w) {
        Device_Available = w.Device_Available;
        return w.Correcte;
      });
}

bool LumoTillwarden::GetAmounts(std::string& Denoms, std::string& Quantities, std::int32_t& Value) {
  if (!modelAdmitted("GetAmounts")) return false;
  std::vector<std::string> values, counts;
  std::int64_t total = 0;
  for (std::uint8_t i = 0; i < DG_.NumeroDenominacions(); ++i) {
    const std::int32_t value = DG_.Denoms(i);
    const std::int16_t count = DG_.Actuals(i);
    values.push_back(std::to_string(value));
    counts.push_back(std::to_string(count));
    total = checkedInt32(total + std::int64_t(value) * count);
  }
  Denoms = joinList(values);
  Quantities = joinList(counts);
  Value = std::int32_t(total);
  trace("GetAmounts Fi");
  return true;
}

bool LumoTillwarden::EmptyCashBox(TWD_Devices Device, std::int32_t& Value) {
  if (!modelAdmitted("EmptyCashBox")) return false;
  bool result = false;
  std::string currency, values, levels;
  // Without the cash box's contents there is no value to hand back, and
  // recording it as emptied would lose the takings figure for good.
  if (TW_->GetCashBoxLevel(currency, values, levels)) {
    const std::vector<std::string> valueList = splitList(values), levelList = splitList(levels);
    const std::string coins = "," + DG_.Coins + ",";
    std::int64_t coinSum = 0, noteSum = 0;
    for (std::size_t k = 0; k < valueList.size(); ++k) {
      if (k >= levelList.size()) throw pa::AutomationError(pa::errors::kSubscriptOutOfRange);
      const std::int64_t amount = std::int64_t(toInt32(levelList[k])) * toInt32(valueList[k]);
      std::int64_t& sum = coins.find("," + valueList[k] + ",") != std::string::npos ? coinSum : noteSum;
      sum = checkedInt32(sum + amount);
    }
    if (Device == TWD_Coins && TW_->EmptyCashBox(tw::VXCB_Coins)) {
      Value = std::int32_t(coinSum);
      result = true;
    } else if (Device == TWD_Notes && TW_->EmptyCashBox(tw::VXCB_Notes)) {
      Value = std::int32_t(noteSum);
      result = true;
    }
    if (result) owed_->emptied(Device == TWD_Coins, Device == TWD_Notes);
  }
  DG_.RefrescaCashBox();
  trace("EmptyCashBox Fi");
  return result;
}

bool LumoTillwarden::GetLevels(TWL_Levels LevelType, std::string& Denoms, std::string& Levels) {
  if (!modelAdmitted("GetLevels")) return false;
  std::vector<std::int16_t> lights, missing;
  DG_.CalculNouSemafors(lights, missing);
  std::vector<std::string> levels;
  for (std::uint8_t i = 0; i < DG_.NumeroDenominacions(); ++i) {
    switch (LevelType) {
      case TWL_Initial:
        levels.push_back(std::to_string(DG_.Inicials(i)));
        break;
      case TWL_Max:
        levels.push_back(std::to_string(DG_.Maxims(i)));
        break;
      case TWL_Current:
        levels.push_back(std::to_string(DG_.Actuals(i)));
        break;
      case TWL_CashBox:
        levels.push_back(std::to_string(DG_.CashBox(i)));
        break;
      case TWL_Inhibits:
        levels.push_back(std::to_string(DG_.Inhibicions(i)));
        break;
      default:
        levels.push_back(std::to_string(lights[i]));
        break;
    }
  }
  // Coins, a comma and notes; one of them alone when the other is empty.
  Denoms = DG_.CoinsNotes;
  Levels = joinList(levels);
  trace("GetLevels Fi");
  return true;
}

std::string LumoTillwarden::UnikeID() {
  if (!EnsureConnected() && !Connect()) return {};
  std::string id;
  return TW_->GetUnikeID(id) ? id : std::string();
}

std::uint8_t LumoTillwarden::ShowDecimals() { return EnsureConnected() ? asByte(DG_.CCDetDec) : 2; }

std::uint8_t LumoTillwarden::AmountFactor() { return EnsureConnected() ? asByte(DG_.CCDetMul) : 100; }

}  // namespace lumo
