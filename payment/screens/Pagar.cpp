/*
 * Sends one payment command at the window's first activation and then keeps the paid amount
 * current from the machine's events. Progress events overwrite Pagat. The end of the operation can
 * only raise it, from the operation record. PagatAbans is the base added to both figures, so
 * amounts paid before the current attempt stay counted.
 */
#include "payment/screens/Pagar.h"

#include <algorithm>

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/screens/AmountBox.h"
#include "payment/windows/Controls.h"
#include "payment/windows/LumoWindow.h"
#include "platform/forms/Twips.h"

namespace lumo {

Pagar::Pagar()
    : OperationWindow("Pagar", {.threeColumnList = false,
                                .disabledStopsCountdown = true,
                                .retries70 = false,
                                .warningStopsCountdown = false,
                                .bezelOnlyWithoutSubWindows = true,
                                .countdownAbortTrace = true}) {
  setBackColor(*this, kWindowBack);
  Label2[0] = captionLabel(this, "Label2", 0, "Importe a pagar", 240, 120, 2880);
  LTotal = amountLabel(this, "LTotal", kYellowBox, 240, 420, 2880, 495);
  Label2[1] = captionLabel(this, "Label2", 1, "Importe pagado", 240, 1140, 2880);
  LPagado = amountLabel(this, "LPagado", kPlainBox, 240, 1440, 2880, 495);
  auto* frame = new Shape(this);
  frame->CornerRadius = 8;
  platform::forms::moveInTwips(*frame, 3180, 120, 2190, 2610);
  lstFaltes = new ListView(this);
  nameControl(lstFaltes, "lstFaltes");
  // Inset 60 twips on every side of the frame: 3240 against 3180 on the left, 5310 against 5370 on
  // the right.
  platform::forms::moveInTwips(*lstFaltes, 3240, 180, 2070, 2490);
  setSizeTwips(5520, 3285);
}

void Pagar::loadSteps() {
  LTotal->setText(QString::fromStdString(DG->Formateja(Import)));
  RefrescaFaltes();
  Cancelat = false;
  Pagat = 0;
}

void Pagar::Form_Activate() {
  // Later activations return here, so a window object sends its payment only once.
  if (Activat) return;
  Activat = true;
  if (startCommand([this] { return began(MachineOperations::Kind::Pays, TW->Pay(Import, false), Import); })) {
    ReiniciaTemps();
    return;
  }
  takeMachineError();
  Correcte = false;
  // An answer that did not come may hide a pay-out the machine started.
  if (unreported(Errno)) return stopAndSettle();
  hide();
}

bool Pagar::stopOperation() {
  // A refused Disable leaves the pay operation undiscarded and reports the stop as failed.
  if (!TW->Disable(false)) return false;
  TW->DiscardPayOperation();
  return true;
}

bool Pagar::normalEnd() {
  OperationWindow::normalEnd();
  // Runs after the base class's end handling, whose result is dropped: this override returns false
  // in every case.
  refreshAfterTheEnd();
  return false;
}

void Pagar::operationEnded() {
  // What left the machine for the pay-out, as the record counted it, also
  // under numbers that contradict themselves.
  if (const MachineOperations::Operation* operation = ownOperationRecord())
    Pagat = std::max(Pagat, PagatAbans + operation->gaveBack);
  LPagado->setText(QString::fromStdString(DG->Formateja(Pagat)));
}

void Pagar::TW_ValueOUT(std::int32_t CurrentValue, std::int32_t, std::uint8_t) {
  // CurrentValue is a running total, not an increment: with PagatAbans at 500, an event of 3 gives
  // 503, and a following 5 gives 505.
  Pagat = PagatAbans + CurrentValue;
  LPagado->setText(QString::fromStdString(DG->Formateja(Pagat)));
  stopCountdown();
  ReiniciaTemps();
}

}  // namespace lumo
