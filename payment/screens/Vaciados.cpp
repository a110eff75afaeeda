/*
 * Offers two kinds of emptying, each for coins, notes or both. The cash-box path is one command
 * whose reply settles it. The change path starts a machine operation and blocks in a modal wait,
 * which the feed's end, a lost link or the watch closes through TancaEspera. espera_ marks that
 * wait as running and is what those handlers check before acting. failure_ carries the reason for
 * an abnormal end out of the wait, to be shown once it is closed.
 */
#include "payment/screens/Vaciados.h"

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/ModIdi.h"
#include "payment/windows/Controls.h"
#include "payment/windows/FondoEspera.h"
#include "payment/windows/FormTexts.h"
#include "payment/windows/ModIntegra.h"
#include "payment/windows/OperationFeed.h"
#include "payment/windows/OwedEmptying.h"
#include "payment/windows/Qlbox.h"
#include "payment/windows/Topmost.h"
#include "platform/forms/Twips.h"
#include "wire/ErrorCodes.h"
#include "wire/MachineStates.h"

namespace lumo {

namespace forms = platform::forms;

namespace {

// Device selectors cast to tw::VX_CashBox for both commands. The value for both kinds is 5, not
// the sum of the other two, so these can't be combined or tested as bit flags.
constexpr int kCoins = 1, kNotes = 2, kAll = 5;

QPushButton* button(QWidget* parent, const char* name, const char* caption, int left, int top) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  nameControl(b, name);
  forms::moveInTwips(*b, left, top, 2055, 615);
  return b;
}

QLabel* heading(QWidget* parent, const char* name, const char* caption, int left) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  nameControl(label, name);
  label->setAlignment(Qt::AlignCenter);
  setForeColor(*label, 0xFFFFFF);
  forms::moveInTwips(*label, left, 240, 2055, 285);
  return label;
}

}  // namespace

Vaciados::Vaciados() : LumoWindow("Vaciados", true) {
  setTitleButtons(TitleButtons::None);
  setBackColor(*this, 0x303030);
  const QFont font = arial(9.75, true);
  setFont(font);
  for (int left : {120, 2655}) {
    auto* frame = new Shape(this);
    frame->CornerRadius = 6;
    forms::moveInTwips(*frame, left, 120, 2415, 2775);
  }
  lblCambio = heading(this, "lblCambio", "Cambio", 300);
  lblRecaudacion = heading(this, "lblRecaudacion", "Recaudación", 2835);
  cmdMonedas2 = button(this, "cmdMonedas2", "Monedas", 300, 660);
  cmdBilletes2 = button(this, "cmdBilletes2", "Billetes", 300, 1380);
  cmdAmbos2 = button(this, "cmdAmbos2", "Ambos", 300, 2100);
  cmdMonedas = button(this, "cmdMonedas", "Monedas", 2835, 660);
  cmdBilletes = button(this, "cmdBilletes", "Billetes", 2835, 1380);
  cmdAmbos = button(this, "cmdAmbos", "Ambos", 2835, 2100);
  cmdSalir = button(this, "cmdSalir", "Salir", 1567, 3060);
  connect(cmdMonedas2, &QPushButton::clicked, this,
          guarded([this] { emptyChange(kCoins, "Vaciando cambio monedas ..."); }));
  connect(cmdBilletes2, &QPushButton::clicked, this,
          guarded([this] { emptyChange(kNotes, "Vaciando cambio billetes ..."); }));
  connect(cmdAmbos2, &QPushButton::clicked, this, guarded([this] { emptyChange(kAll, "Vaciando cambio ..."); }));
  connect(cmdMonedas, &QPushButton::clicked, this, guarded([this] { emptyCashBox(kCoins); }));
  connect(cmdBilletes, &QPushButton::clicked, this, guarded([this] { emptyCashBox(kNotes); }));
  connect(cmdAmbos, &QPushButton::clicked, this, guarded([this] { emptyCashBox(kAll); }));
  connect(cmdSalir, &QPushButton::clicked, this, guarded([this] { hide(); }));
  tmrOut = new QTimer(this);
  connect(tmrOut, &QTimer::timeout, this, guarded([this] { TancaEspera(); }));
  setSizeTwips(5280, 4260);
}

void Vaciados::Form_Load() {
  TW = DG->TW;
  // The end handler ignores an end told while no wait is shown. Of the ends not heard from the
  // machine, only a lost link closes the wait here; the watch reports its own cases.
  connections_ = DG->feed->follow(OperationFeed::From::Next, this,
                                  {.end = guarded([this](auto...) {
                                     if (espera_) TancaEspera();
                                   }),
                                   .endedUnheard = guarded([this](MachineOperations::Ending how) {
                                     if (how == MachineOperations::Ending::LinkLost) endWaitWith(wire::kErrServiceLink);
                                   })});
  CentraForm(*this);
  TradueixForm(*this);
  SetTopmost(*this, true);
}

void Vaciados::unloadEvent() {
  // Released before the base class unloads, so feed events stop reaching these handlers first.
  connections_.release();
  LumoWindow::unloadEvent();
}

void Vaciados::emptyCashBox(int device) {
  if (!TW->EmptyCashBox(tw::VX_CashBox(device))) {
    // The counts were not reset: closing as if they were would let the
    // operator believe the cash box is recorded as empty.
    MostraMissatge(TextError(TW->ErrorCode(), TW->ErrorDescription()), 4000);
    return;
  }
  // Each flag is true unless the other kind alone was chosen: 1 gives (true, false), 2 gives
  // (false, true) and 5 gives (true, true).
  DG->owedEmptying->emptied(device != kNotes, device != kCoins);
  DG->RefrescaCashBox();
  hide();
}

void Vaciados::emptyChange(int device, const char* status) {
  // A second request during the wait is dropped, since espera_ can follow only one wait window.
  if (espera_) return;
  // The change it moves reaches the cash boxes, which a closing of this
  // window may owe the machine's emptying of: owed once pieces moved, it
  // would be given up and the closing's counts told again.
  DG->owedEmptying->settle();
  if (!TW->EmptyDevice(tw::VX_CashBox(device))) {
    MostraMissatge(TextError(TW->ErrorCode(), TW->ErrorDescription()), 4000);
    return;
  }
  // Recorded only after the machine accepted the command, so a refusal leaves no operation in the
  // record.
  DG->operations.began(MachineOperations::Kind::Empties, TW->eventsReadBeforeReply());
  FondoEspera espera;
  // Points at a local object, so it must be null again before this function returns.
  espera_ = &espera;
  // Without this, a failure from an earlier emptying would be shown after this one.
  failure_.clear();
  espera.setDG(*DG);
  espera.LblInfo->setText(QString::fromUtf8(status));
  // Started before showModal, which doesn't return until the wait is over. Both callbacks go
  // through endWaitWith, which does nothing once espera_ is null.
  watch_.start(
      *TW, *DG->feed, [this] { endWaitWith(wire::kErrNoAnswer); },
      [this] {
        // Over at the machine, its end told under another number.
        endWaitWith(wire::kErrUnexpected);
      });
  espera.showModal();
  watch_.stop();
  espera_ = nullptr;
  // Shown only now, when the wait window is closed. The counts below are read again after a
  // failure too, as pieces may have moved before it.
  if (!failure_.empty()) MostraMissatge(failure_, 4000);
  DG->RefrescaActuals();
  DG->RefrescaCashBox();
  hide();
}

void Vaciados::endWaitWith(std::int32_t code) {
  if (!espera_) return;
  // Stored before the close is tried, because TancaEspera may put it off and the text must survive
  // until emptyChange reads it.
  failure_ = TextError(code, machineErrorText(code));
  TancaEspera();
}

// Called both directly and by tmrOut, so it also has to cope with a tick that finds the wait
// already gone: it then just stops the timer.
void Vaciados::TancaEspera() {
  if (!espera_) {
    tmrOut->stop();
    return;
  }
  if (FinestresObertes() != 0) {
    // The timer repeats until a try succeeds: with a message box open for 1200 ms after the first
    // try, those at 500 and 1000 ms fail and the one at 1500 ms closes the wait.
    tmrOut->start(500);
    return;
  }
  espera_->unload();
  espera_ = nullptr;
  tmrOut->stop();
}

}  // namespace lumo
