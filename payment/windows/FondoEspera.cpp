#include "payment/windows/FondoEspera.h"

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/IconsManager.h"
#include "payment/core/MachineAddress.h"
#include "payment/core/ModIdi.h"
#include "payment/core/MultiLanPar.h"
#include "payment/core/PreparaBuidat.h"
#include "payment/core/Reconnection.h"
#include "payment/windows/ClientReads.h"
#include "payment/windows/Controls.h"
#include "payment/windows/ModIntegra.h"
#include "payment/windows/OperationFeed.h"
#include "payment/windows/OwedEmptying.h"
#include "payment/windows/Qlbox.h"
#include "payment/windows/Topmost.h"
#include "platform/automation/AutomationError.h"
#include "platform/forms/Twips.h"
#include "wire/ErrorCodes.h"
#include "wire/MachineStates.h"

namespace lumo {

namespace forms = platform::forms;

void tellBalance(const DadesGlobals& DG, std::int32_t balance) {
  MostraMissatge(TextComu("Lit25", "Hay un saldo disponible de") + " " + DG.Formateja(balance) + " " + DG.MainCC, 7001);
}

FondoEspera::FondoEspera() : LumoWindow("FondoEspera", false) {
  reportsIn(Correcte, Errno, ErrDes);
  setWindowFlag(Qt::Tool);  // not in the task bar
  setBackColor(*this, 0x303030);
  setSizeTwips(7575, 1515);
  LblInfo = new QLabel("Info estado ....", this);
  nameControl(LblInfo, "LblInfo");
  const QFont font = arial(9.75);
  LblInfo->setFont(font);
  setForeColor(*LblInfo, 0xFFFFFF);
  LblInfo->move(forms::pixelsFromTwips(330), forms::pixelsFromTwips(660));
  LblInfo->setMinimumWidth(forms::pixelsFromTwips(4500));
  ImgLogo = new QLabel(this);
  nameControl(ImgLogo, "ImgLogo");
  forms::moveInTwips(*ImgLogo, 5010, 690, 2250, 585);
  lit_ = QPixmap(":/TWLumoV2/WINDOWS/LAMPON.PNG");
  dark_ = QPixmap(":/TWLumoV2/WINDOWS/LAMPOFF.PNG");
  for (int i = 0; i < 12; ++i) {
    ImgAlive[std::size_t(i)] = new QLabel(this);
    nameControl(ImgAlive[std::size_t(i)], "ImgAlive", i);
    forms::moveInTwips(*ImgAlive[std::size_t(i)], 300 + 600 * i, 180, 360, 360);
    ImgAlive[std::size_t(i)]->setScaledContents(true);
    ImgAlive[std::size_t(i)]->setPixmap(dark_);
  }
  Timer1 = new QTimer(this);
  Timer1->setInterval(80);
  connect(Timer1, &QTimer::timeout, this, guarded([this] { tick(); }));
}

FondoEspera::~FondoEspera() = default;

void FondoEspera::setDG(DadesGlobals& model) {
  DG = &model;
  TW = model.TW;
  // The closing's own end: the late end of an operation before it ends
  // nothing of it.
  DG->feed->follow(
      OperationFeed::From::Next, this,
      {.end = guarded([this](std::int32_t code, const std::string& text, auto...) { onDisabled(code, text); }),
       .endedUnheard = guarded([this](MachineOperations::Ending how) {
         if (how == MachineOperations::Ending::LinkLost && closing()) failWithLostLink();
       })});
  connect(TW, &tw::_TWarden::Warning, this,
          guarded([this](std::int32_t code, const std::string& text) { onWarning(code, text); }));
  if (DG->im && DG->im->iLogo && DG->im->iLogo->widthPixels() > 1)
    ImgLogo->setPixmap(QPixmap::fromImage(DG->im->iLogo->image()));
  utils_.Redondea(*this, 20);
  utils_.Shadow(*this);
  CentraForm(*this);
  Timer1->start();
  SetTopmost(*this, true);
}

void FondoEspera::unloadEvent() {
  Timer1->stop();
  watch_.stop();
  if (TW) disconnect(TW, nullptr, this, nullptr);
  if (DG && DG->feed) disconnect(DG->feed, nullptr, this, nullptr);
}

void FondoEspera::Form_Activate() {
  if (Iniciat || !TW || ModoConnect < 1 || ModoConnect > 3) return;
  Iniciat = true;
  if (ModoConnect == 1) connectAndStart();
  if (ModoConnect == 2) closeToLevels();
  if (ModoConnect == 3) closeKeeping();
}

// Once lost, a link refuses every command with its error until the next
// connection; but the command whose own wait its end cut short tells only
// that it went unanswered, and the start's last command may be that one.
// A link the client closed itself because the controller left the start
// unanswered is not lost: that command's own error (92) tells the cause.
bool FondoEspera::linkLost() const { return TW->linkEnd() == tw::_TWarden::LinkEnd::Lost; }

void FondoEspera::failFromMachine() { failWith(TW->ErrorCode(), TW->ErrorDescription()); }

void FondoEspera::failWithLostLink() { failWith(wire::kErrServiceLink, machineErrorText(wire::kErrServiceLink)); }

void FondoEspera::failWith(std::int32_t code, const std::string& description) {
  Correcte = false;
  Errno = std::int16_t(code);
  ErrDes = TextError(Errno, description);
  waiting_ = false;
  finish();
}

void FondoEspera::finish() {
  waiting_ = false;
  watch_.stop();
  Timer1->stop();
  hide();
}

void FondoEspera::connectAndStart() {
  Mu = DG->MultiLan;
  if (!TW->Connect(IP(), servicePorts().host, servicePorts().office, tw::HostMachine, SecuritySeed()))
    return failFromMachine();
  if (Mu)
    for (int code = 2; code <= 32; ++code)
      if (code != 24) TW->SetDisplayText(std::uint8_t(code), Mu->GetTextDisplay(std::int16_t(code)));
  if (!TW->StartUp(0, 0)) {
    if (linkLost()) return failWithLostLink();
    Correcte = false;
    Errno = TW->ErrorCode();
    ErrDes = TextError(Errno, TW->ErrorDescription());
    TW->Terminate();
    return finish();
  }
  Correcte = true;
  try {
    DG->Inicialitzar();
  } catch (const platform::errors::RunTimeException& e) {
    // Reads refused for a lost link, or cut short by its end, leave the
    // model empty: the loss is what to tell.
    if (linkLost()) return failWithLostLink();
    // A model that cannot load leaves the library without denominations:
    // the connection is not usable, so it is not left open.
    Correcte = false;
    Errno = std::int16_t(e.number());
    ErrDes = e.what();
    TW->Terminate();
    return finish();
  }
  TW->setRejectIfClosed(true);
  TW->setCancelLowLevel(true);
  TW->setCoinCashBoxDetect(DG->CoinCashBoxDetect);
  // While the link was down ours may have ended and another till's sale
  // begun (Reconnection.h).
  ClientReads reads(*DG);
  Reconnection again(DG->operations, reads);
  const Reconnection::Found found = again.look();
  // The start's reads and settings go on past their failures, but a link
  // lost among them (one of them met a silent link) refuses the rest, so
  // neither the model nor the settings are the machine's: the connection
  // fails with the loss.
  if (linkLost()) return failWithLostLink();
  if (const auto figure = again.recordFound(found, Told)) tellBalance(*DG, *figure);
  finish();
}

void FondoEspera::closeToLevels() {
  std::string values, levels;
  for (std::uint8_t i = 0; i < DG->NumeroDenominacions(); ++i) {
    values += (i ? "," : "") + std::to_string(DG->Denoms(i));
    levels += (i ? "," : "") + std::to_string(DG->Inicials(i));
  }
  afterEmptying(TW->EmptyDeviceSpecific(values, levels));
}

void FondoEspera::closeKeeping() {
  KeepChange selection;
  try {
    selection = PreparaBuidat(*DG, ValChange);
  } catch (const platform::errors::RunTimeException& e) {
    return failWith(e.number(), e.what());
  }
  if (selection.denoms.empty()) {
    Correcte = true;
    Timer1->stop();
    if (!LiquidaCaixons()) return;
    return finish();
  }
  afterEmptying(TW->EmptyDeviceSpecific(selection.denoms, selection.keep));
}

void FondoEspera::afterEmptying(bool accepted) {
  if (!accepted) return failFromMachine();
  DG->operations.began(MachineOperations::Kind::Empties, TW->eventsReadBeforeReply());
  Correcte = true;
  waiting_ = true;
  watch_.start(
      *TW, *DG->feed, [this] { failWith(wire::kErrNoAnswer, machineErrorText(wire::kErrNoAnswer)); },
      [this] {
        // Over at the machine, its end told under another number: how it
        // ended is not known, so nothing is closed on it, and the model
        // reads what the machine holds now.
        DG->refreshAfterMoneyMoved();
        failWith(wire::kErrUnexpected, machineErrorText(wire::kErrUnexpected));
      });
}

bool FondoEspera::LiquidaCaixons() {
  ValCoinsCB = ValNotesCB = ValChange = 0;
  try {
    DG->RefrescaCashBox();
    if (!DG->cashBoxRead()) {
      failFromMachine();
      return false;
    }
    DG->RefrescaActuals();
    std::int64_t coins = 0, notes = 0, change = 0;
    for (std::uint8_t i = 0; i < DG->NumeroDenominacions(); ++i) {
      (i < DG->NumeroMonedes() ? coins : notes) += std::int64_t(DG->Denoms(i)) * DG->CashBox(i);
      change += std::int64_t(DG->Denoms(i)) * DG->Actuals(i);
    }
    if (coins > INT32_MAX || notes > INT32_MAX || change > INT32_MAX)
      throw platform::automation::AutomationError(platform::errors::kOverflow);
    if (TW->EmptyCashBox(tw::VXCB_All)) {
      DG->owedEmptying->emptied(true, true);
    } else if (DG->operations.holdsAnothers(TW->State())) {
      // The closing's end was heard, and it is told as it says: another
      // till's operation, begun since, keeps the machine from recording
      // the cash boxes emptied now, and that emptying is owed until it
      // rests.
      DG->owedEmptying->owe();
    } else {
      failFromMachine();
      return false;
    }
    ValCoinsCB = std::int32_t(coins);
    ValNotesCB = std::int32_t(notes);
    ValChange = std::int32_t(change);
    DG->RefrescaCashBox();
  } catch (const platform::errors::RunTimeException& e) {
    failWith(e.number(), e.what());
    return false;
  }
  return true;
}

void FondoEspera::onDisabled(std::int32_t ErrorCode, const std::string& ErrorDescription) {
  if (!closing()) return;
  if (ErrorCode != 0 && ErrorCode != wire::kErrCoinNotFound) {
    // The machine may have moved part of the change before it stopped: the
    // model reads what it holds now (or reads it at the next operation),
    // and the machine's error is the one to tell.
    DG->refreshAfterMoneyMoved();
    return failWith(ErrorCode, ErrorDescription);
  }
  waiting_ = false;
  watch_.stop();
  if (Correcte && !LiquidaCaixons()) return;
  if (FinestresObertes() != 0) {
    TancaPendent = true;
    return;
  }
  finish();
}

void FondoEspera::onWarning(std::int32_t Code, const std::string& Description) {
  MostraMissatge(std::to_string(Code) + "-" + TextWarning(Code, Description), 4000);
}

void FondoEspera::tick() {
  ImgAlive[PosLlum]->setPixmap(lit_);
  if (Endarrere)
    ImgAlive[std::size_t(PosLlum + 1)]->setPixmap(dark_);
  else if (PosLlum > 0)
    ImgAlive[std::size_t(PosLlum - 1)]->setPixmap(dark_);
  if (PosLlum >= 11) Endarrere = true;
  if (PosLlum == 0) Endarrere = false;
  PosLlum = std::uint8_t(Endarrere ? PosLlum - 1 : PosLlum + 1);
  if (TancaPendent && FinestresObertes() == 0) {
    TancaPendent = false;
    finish();
  }
}

int FondoEspera::lampLit() const {
  int lit = -1;
  for (int i = 0; i < 12; ++i)
    if (ImgAlive[std::size_t(i)]->pixmap().cacheKey() == lit_.cacheKey()) {
      if (lit != -1) return -2;  // more than one
      lit = i;
    }
  return lit;
}

}  // namespace lumo
