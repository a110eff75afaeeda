#include "payment/screens/Cobrar.h"

#include <QKeyEvent>

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/ModIdi.h"
#include "payment/screens/AmountBox.h"
#include "payment/windows/Controls.h"
#include "payment/windows/ModIntegra.h"
#include "payment/windows/Qlbox.h"
#include "platform/debugout/DebugOut.h"
#include "platform/forms/Twips.h"
#include "wire/ErrorCodes.h"
#include "wire/MachineStates.h"

namespace lumo {

namespace forms = platform::forms;

namespace {

constexpr int kTicksGivingUp = 200;

}  // namespace

Cobrar::Cobrar()
    : OperationWindow("Cobrar", {.threeColumnList = false,
                                 .disabledStopsCountdown = true,
                                 .retries70 = true,
                                 .warningStopsCountdown = true,
                                 .bezelOnlyWithoutSubWindows = false,
                                 .countdownAbortTrace = true}) {
  setBackColor(*this, kWindowBack);
  const char* captions[4] = {"Importe a cobrar", "Importe introducido", "Importe a devolver", "Importe devuelto"};
  const int tops[4] = {60, 900, 1800, 2640};
  for (int i = 0; i < 4; ++i) Label2[i] = captionLabel(this, "Label2", i, captions[i], 240, tops[i], 2880);
  LTotal = amountLabel(this, "LTotal", kYellowBox, 240, 360, 2880, 495);
  LIntroducido = amountLabel(this, "LIntroducido", kPlainBox, 240, 1200, 2880, 495);
  LADevolver = amountLabel(this, "LADevolver", kYellowBox, 240, 2100, 2880, 495);
  LDevuelto = amountLabel(this, "LDevuelto", kPlainBox, 240, 2940, 2880, 495);
  auto* separator = new Shape(this);
  forms::moveInTwips(*separator, 240, 1740, 2880, 15);
  auto* frame = new Shape(this);
  frame->CornerRadius = 8;
  forms::moveInTwips(*frame, 3240, 60, 2190, 3375);
  lstFaltes = new ListView(this);
  nameControl(lstFaltes, "lstFaltes");
  forms::moveInTwips(*lstFaltes, 3300, 120, 2070, 3255);
  Command1 = commandButton(this, "Command1", "Cancelar", 240, 3600);
  cmdVaciarMonedas = commandButton(this, "cmdVaciarMonedas", "Limpiar monedero", 1725, 3600);
  connect(Command1, &QPushButton::clicked, this, guarded([this] { cancel(); }));
  connect(cmdVaciarMonedas, &QPushButton::clicked, this, guarded([this] { cleanCoinEntry(); }));
  setSizeTwips(5715, 4725);
}

void Cobrar::loadSteps() {
  LTotal->setText(QString::fromStdString(DG->Formateja(Import)));
  if (!began(MachineOperations::Kind::Takes, TW->Totalize(Import, true), Import)) {
    if (TW->ErrorCode() == wire::kErrCoinCashBoxFull)
      tellMachineError();
    else
      takeMachineError();
    // Refused, it began nothing: what the machine holds is another till's.
    if (!unreported(Errno)) {
      Acabat = true;
      return;
    }
    // An answer that did not come may hide a charge the machine started;
    // what it took is told by its own events, as the settle hears them: the
    // machine's "the one running now" may be another till's sale.
    stopAndSettle();
  } else {
    readOwnTakenIn(Introduit);
  }
  LIntroducido->setText(QString::fromStdString(DG->Formateja(Introduit)));
  RefrescaFaltes();
}

void Cobrar::Form_Activate() {
  if (Acabat) hide();
}

bool Cobrar::abortOperation() { return stopMachineOperation(*TW); }

bool Cobrar::normalEnd() {
  OperationWindow::normalEnd();
  platform::debugout::write("Disabled correcte");
  return false;
}

void Cobrar::TW_Disabled(std::int32_t ErrorCode, const std::string& ErrorDescription, std::int32_t CurrentValue,
                         std::int32_t TargetValue, std::uint8_t State, std::uint8_t Operation) {
  TicsTancar = 0;
  if (ErrorCode != 0) platform::debugout::write("Disabled no correcte " + std::to_string(std::int16_t(ErrorCode)));
  OperationWindow::TW_Disabled(ErrorCode, ErrorDescription, CurrentValue, TargetValue, State, Operation);
}

void Cobrar::operationEnded() { Acabat = true; }

void Cobrar::closeDeferred() { platform::debugout::write("Disabled Activa Timer"); }

void Cobrar::closeTick() {
  ++TicsTancar;
  Timer->stop();
  if (TicsTancar >= kTicksGivingUp) {
    TancaFinestres();
    hide();
  } else if (FinestresObertes() != 0) {
    Timer->start();
  } else {
    hide();
  }
}

void Cobrar::TW_ValueIN(std::int32_t CurrentValue, std::int32_t target, std::uint8_t) {
  Introduit = CurrentValue;
  LIntroducido->setText(QString::fromStdString(DG->Formateja(CurrentValue)));
  LADevolver->setText(QString::fromStdString(DG->Formateja(CurrentValue > target ? CurrentValue - target : 0)));
  stopCountdown();
  ReiniciaTemps();
}

void Cobrar::TW_ValueOUT(std::int32_t CurrentValue, std::int32_t, std::uint8_t) {
  Canvi = PagatAbans + CurrentValue;
  LDevuelto->setText(QString::fromStdString(DG->Formateja(Canvi)));
  stopCountdown();
  ReiniciaTemps();
}

void Cobrar::TW_StateChange(std::uint8_t CurrentState, std::uint8_t OldState) {
  platform::debugout::write("StateChange CurrentState= " + std::to_string(CurrentState) +
                            ", OldState = " + std::to_string(OldState));
  stopCountdown();
  if (CurrentState == wire::kStateAccepting || CurrentState == wire::kStateStopped) {
    if (OldState == wire::kStateMoving) RefrescaFaltes();
    Command1->setEnabled(true);
  } else {
    Command1->setEnabled(false);
  }
  Command1->repaint();
  ReiniciaTemps();
}

void Cobrar::cancel() {
  // Escape and the window system's close come here too.
  if (settling()) return;
  Command1->setEnabled(false);
  cmdVaciarMonedas->setEnabled(false);
  Command1->repaint();
  cmdVaciarMonedas->repaint();
  if (TW->State() == wire::kStateAtRest) {
    // A sale that rested with its end still on its way (a slow link) is
    // told by that end: the customer may have paid it.
    if (restedSinceItBegan()) return;
    platform::debugout::write("Cancelar amb stat = 1");
    takeMachineError();
    hide();
    return;
  }
  // Once its sale rested, what the machine runs is another till's: the
  // window waits for its end.
  if (!ownRunsAtTheMachine()) return;
  // Named before it goes out: what the machine reports once it took it
  // names 0, and may be read before the reply.
  DG->operations.retargeted(0);
  if (TW->Totalize(0, true)) {
    Cancelat = true;
    return;
  }
  if (cancelUnanswered()) return;
  if (TW->ErrorCode() == wire::kErrNotEnabled || TW->State() == wire::kStateReturning) return;
  takeMachineError();
  hide();
  Cancelat = true;
}

void Cobrar::cleanCoinEntry() {
  cmdVaciarMonedas->setEnabled(false);
  cmdVaciarMonedas->repaint();
  const bool cancelWasEnabled = Command1->isEnabled();
  if (cancelWasEnabled) {
    Command1->setEnabled(false);
    Command1->repaint();
  }
  TW->CleanBulk(false);
  Command1->setEnabled(cancelWasEnabled);
  cmdVaciarMonedas->setEnabled(true);
}

bool Cobrar::queryUnload(UnloadMode mode) {
  if (mode == UnloadMode::Code) return true;
  cancel();
  return false;
}

void Cobrar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    cancel();
    return;
  }
  OperationWindow::keyPressEvent(event);
}

}  // namespace lumo
