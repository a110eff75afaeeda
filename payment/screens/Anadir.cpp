#include "payment/screens/Anadir.h"

#include <QHeaderView>

#include <vector>

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/ModIdi.h"
#include "payment/screens/AmountBox.h"
#include "payment/windows/Controls.h"
#include "payment/windows/ModIntegra.h"
#include "platform/debugout/DebugOut.h"
#include "platform/forms/Twips.h"
#include "wire/ErrorCodes.h"
#include "wire/MachineStates.h"

namespace lumo {

namespace forms = platform::forms;

Añadir::Añadir()
    : OperationWindow("Añadir", {.threeColumnList = true,
                                 .disabledStopsCountdown = false,
                                 .retries70 = false,
                                 .warningStopsCountdown = true,
                                 .bezelOnlyWithoutSubWindows = false,
                                 .countdownAbortTrace = true,
                                 .countdown = true}) {
  setBackColor(*this, kWindowBack);
  Label2 = captionLabel(this, "Label2", -1, "Importe añadido", 240, 120, 2880);
  LAñadido = amountLabel(this, "LAñadido", kPlainBox, 240, 420, 2880, 495);
  cmdAceptar = commandButton(this, "cmdAceptar", "Aceptar Importe", 240, 1140, 2880, 435);
  cmdCancelar = commandButton(this, "cmdCancelar", "Devolver Importe", 240, 1680, 2880, 435);
  cmdVaciarMonedas = commandButton(this, "cmdVaciarMonedas", "Limpiar monedero", 240, 2220, 2880, 435);
  auto* frame = new Shape(this);
  forms::moveInTwips(*frame, 3240, 60, 4140, 2640);
  lstFaltes = new ListView(this);
  nameControl(lstFaltes, "lstFaltes");
  forms::moveInTwips(*lstFaltes, 3300, 120, 4010, 2520);
  lstFaltes->header()->setSectionsClickable(true);
  connect(lstFaltes->header(), &QHeaderView::sectionClicked, this, guarded([this](int column) { sortBy(column); }));
  connect(cmdAceptar, &QPushButton::clicked, this, guarded([this] { keep(); }));
  connect(cmdCancelar, &QPushButton::clicked, this, guarded([this] { giveBack(); }));
  connect(cmdVaciarMonedas, &QPushButton::clicked, this, guarded([this] { TW->CleanBulk(false); }));
  setSizeTwips(7530, 3240);
}

void Añadir::loadSteps() { RefrescaFaltes(); }

void Añadir::RefrescaFaltes() {
  // The first fill that lists anything fixes the rows: a denomination the
  // operator fills up stays listed, and none joins later.
  const bool firstFill = LlistaFixa.empty();
  lstFaltes->clear();
  std::vector<std::int16_t> sem, faltes;
  DG->CalculNouSemafors(sem, faltes);
  for (std::uint8_t i = 0; i < DG->NumeroDenominacions(); ++i) {
    const std::string value = std::to_string(DG->Denoms(i));
    const bool listed =
        firstFill ? faltes[i] > 0 && DG->Inhibicions(i) == 0 : LlistaFixa.find("," + value + ",") != std::string::npos;
    if (!listed) continue;
    const int room = std::max(0, DG->Maxims(i) - DG->Actuals(i));
    QTreeWidgetItem* row = lstFaltes->addRow(
        {FormatejaDreta(*DG, DG->Denoms(i), 7), std::to_string(faltes[i]), std::to_string(room)}, lightIcon(sem[i]));
    // The counts sort as numbers.
    row->setData(1, Qt::DisplayRole, int(faltes[i]));
    row->setData(2, Qt::DisplayRole, room);
    if (firstFill) LlistaFixa += "," + value;
  }
  if (firstFill && !LlistaFixa.empty()) LlistaFixa += ",";
  applySort();
}

void Añadir::sortBy(int column) {
  Sorted = true;
  if (column == SortKey) {
    SortOrder = 1 - SortOrder;
  } else {
    SortKey = column;
    SortOrder = column == 0 ? 0 : 1;
  }
  applySort();
}

void Añadir::applySort() {
  if (Sorted) lstFaltes->sortItems(SortKey, SortOrder == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void Añadir::Form_Activate() {
  if (Activat) return;
  Activat = true;
  // Its result is not looked at: Enable tells whether the machine takes money.
  startCommand([this] {
    TW->ActivateRefillMode();
    return true;
  });
  if (giveUpHeld()) return;
  if (startCommand([this] { return began(MachineOperations::Kind::Takes, TW->Enable()); })) {
    readOwnTakenIn(Afegit);
    LAñadido->setText(QString::fromStdString(DG->Formateja(Afegit)));
    return;
  }
  // A full coin cash box is told, and is no error for the opener.
  if (TW->ErrorCode() == wire::kErrCoinCashBoxFull)
    tellMachineError();
  else
    takeMachineError();
  // An answer that did not come may hide a machine taking money.
  if (unreported(Errno)) return stopAndSettle();
  hide();
}

bool Añadir::abortOperation() { return stopMachineOperation(*TW); }

std::string Añadir::protectedNoteValue(std::int32_t Value) const { return std::to_string(Value / DG->CCDetMul); }

void Añadir::TW_MaxCoinsWarning(const std::string&, const std::string& NumberInfo) {
  if (ownOperationOver()) return;
  stopCountdown();
  answerMaxCoins(*TW, NumberInfo, TextComu("Lit5", "monedas") + ".", [this] { return !ownOperationOver(); });
  ReiniciaTemps();
}

void Añadir::TW_ValueIN(std::int32_t CurrentValue, std::int32_t, std::uint8_t) {
  Afegit = CurrentValue;
  LAñadido->setText(QString::fromStdString(DG->Formateja(Afegit)));
}

void Añadir::TW_ValueOUT(std::int32_t CurrentValue, std::int32_t, std::uint8_t) {
  stopCountdown();
  Pagat = PagatAbans + CurrentValue;
  ReiniciaTemps();
}

void Añadir::TW_StateChange(std::uint8_t CurrentState, std::uint8_t OldState) {
  stopCountdown();
  if (CurrentState == wire::kStateAccepting || CurrentState == wire::kStateStopped) {
    if (OldState == wire::kStateMoving) {
      DG->RefrescaActuals();
      RefrescaFaltes();
    }
    setButtons(true);
  } else if (CurrentState == wire::kStateReturning && ownRunsAtTheMachine()) {
    std::int32_t target = 0;
    if (readOwnTarget(target) && target > 0) {
      openRefund(Afegit, [this](bool correcte) {
        if (correcte) return;
        rejectedByOperator();
        requestClose();
      });
      return;
    }
  } else {
    setButtons(false);
  }
  ReiniciaTemps();
}

void Añadir::setButtons(bool enabled) {
  cmdAceptar->setEnabled(enabled);
  cmdCancelar->setEnabled(enabled);
  cmdAceptar->repaint();
  cmdCancelar->repaint();
}

void Añadir::keep() {
  setButtons(false);
  if (TW->State() != wire::kStateAccepting) {
    setButtons(true);
    return;
  }
  // The charge closes at exactly what was inserted: nothing to give back.
  // Once it rested, or the machine no longer answers for it by its number,
  // what the machine takes is another till's: its end is on its way.
  std::int32_t inserted = 0;
  if (!readOwnTakenIn(inserted)) return;
  if (TW->Totalize(inserted, true) || cancelUnanswered()) return;
  takeMachineError();
  hide();
}

void Añadir::giveBack() {
  setButtons(false);
  if (TW->State() == wire::kStateAtRest) {
    // An add-change that rested with its end still on its way (a slow
    // link) is told by that end: what was put in was kept.
    if (restedSinceItBegan()) return;
    platform::debugout::write("Cancelar amb stat = 1");
    takeMachineError();
    hide();
    return;
  }
  if (!ownRunsAtTheMachine()) return;
  if (!TW->Totalize(0, true) && !cancelUnanswered()) {
    takeMachineError();
    hide();
  }
  Cancelat = true;
}

}  // namespace lumo
