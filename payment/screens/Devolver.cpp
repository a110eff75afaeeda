/*
 * Shows the amount the machine must give back and the amount given so far, driven by the events
 * that load() subscribes to at the first show. Payment figures and coin warnings restart a
 * one-second countdown, and when it runs out the operator is asked whether to go on. The machine's
 * end closes the window at once or through TmrOut, which keeps looking until FinestresObertes() is
 * exactly 2. unloadEvent() then stops both timers and releases the subscriptions.
 */
#include "payment/screens/Devolver.h"

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/screens/AmountBox.h"
#include "payment/screens/OperationWindow.h"
#include "payment/windows/Controls.h"
#include "payment/windows/FormTexts.h"
#include "payment/windows/OperationFeed.h"
#include "payment/windows/Topmost.h"
#include "platform/debugout/DebugOut.h"
#include "platform/forms/Twips.h"
#include "wire/MachineStates.h"

namespace lumo {

Devolver::Devolver(DadesGlobals& model)
    : DevolverWindow("Devolver"), DG(&model), tmr(new QTimer(this)), TmrOut(new QTimer(this)) {
  setWindowFlags(Qt::Dialog);
  setTitleButtons(TitleButtons::None);
  setBackColor(*this, kWindowBack);
  Label2[0] = captionLabel(this, "Label2", 0, "Importe a devolver", 120, 60, 2370);
  LTotal = amountLabel(this, "LTotal", kYellowBox, 120, 360, 2370, 495);
  Label2[1] = captionLabel(this, "Label2", 1, "Importe devuelto", 120, 1020, 2370);
  LPagado = amountLabel(this, "LPagado", kPlainBox, 120, 1320, 2370, 495);
  setFixedSize(platform::forms::pixelsFromTwips(2610), platform::forms::pixelsFromTwips(2010));
  // One tick a second makes SegonsRestants a count of seconds. TmrOut gets no interval here
  // because its starters give their own, 500 or 100 ms.
  tmr->setInterval(1000);
  connect(tmr, &QTimer::timeout, this, guarded([this] { countdownTick(); }));
  connect(TmrOut, &QTimer::timeout, this, guarded([this] { closeTick(); }));
}

// This text stands until the first valueOut event, which writes its own target over it.
void Devolver::setTotalCaption(const std::string& caption) { LTotal->setText(QString::fromStdString(caption)); }

void Devolver::showEvent(QShowEvent* event) {
  // The flag goes up before load() runs, so a show event raised during the load cannot subscribe a
  // second time.
  if (!loadRun_) {
    loadRun_ = true;
    load();
  }
  DevolverWindow::showEvent(event);
}

void Devolver::load() {
  TW = DG->TW;
  correcte_ = true;
  using W = tw::_TWarden;
  // The pay-out under way is its opener's: another till's events, and the
  // late ones of ours before it, neither move its figures nor end it.
  connections_ =
      DG->feed->follow(OperationFeed::From::Current, this,
                       {.valueOut = guarded([this](std::int32_t CurrentValue, std::int32_t target, std::uint8_t) {
                          LTotal->setText(QString::fromStdString(DG->Formateja(target)));
                          LPagado->setText(QString::fromStdString(DG->Formateja(CurrentValue)));
                          tmr->stop();
                          ReiniciaTemps();
                        }),
                        .end = guarded([this](auto...) { operationOver(); }),
                        // Found over at the machine, or a closed link: its end
                        // will not be told.
                        .endedUnheard = guarded([this](auto) { operationOver(); })});
  // This signal comes straight from TW and not through the feed, so it has to check for itself
  // whose operation is running.
  connections_.add({
      connect(TW, &W::MaxCoinsWarning, this, guarded([this](const std::string&, const std::string& NumberInfo) {
                // Once the pay-back rested, the question is another till's.
                if (!DG->operations.runsAtTheMachine()) return;
                tmr->stop();
                answerMaxCoins(*TW, NumberInfo, [this] { return DG->operations.runsAtTheMachine(); });
                ReiniciaTemps();
              })),
  });
  PintaForm(*this, DG->ColorEdit, DG->BGColor, DG->InvColor);
  CentraForm(*this);
  TradueixForm(*this);
  SetTopmost(*this, true);
  if (DG->TiempoAbort() > 0) ReiniciaTemps();
}

void Devolver::operationOver() {
  if (FinestresObertes() & (1 | 4))
    TmrOut->start(500);
  else
    unload();
}

// Without this, a late tick or machine event would still act on an unloaded window.
void Devolver::unloadEvent() {
  tmr->stop();
  TmrOut->stop();
  connections_.release();
}

// The cap fits the 16-bit counter: 40000 would wrap to -25536, and the first tick would already
// ask the question. A time of zero or less starts no countdown.
void Devolver::ReiniciaTemps() {
  SegonsRestants = std::int16_t(std::min<std::int32_t>(DG->TiempoAbort(), 32767));
  if (DG->TiempoAbort() > 0) tmr->start();
}

// With 30 seconds, 29 ticks bring the counter down to 1 and the 30th asks.
void Devolver::countdownTick() {
  if (SegonsRestants >= 2) {
    --SegonsRestants;
    return;
  }
  tmr->stop();
  if (askToContinue() == 7) {
    correcte_ = false;
    if (FinestresObertes() == 2) {
      hide();
    } else {
      platform::debugout::write("Disabled Activa Timer");
      TmrOut->start(100);
    }
  }
  ReiniciaTemps();
}

// start() without an argument keeps the interval last given, so the retries go on every 500 ms
// after the machine's end or every 100 ms after giving up.
void Devolver::closeTick() {
  TmrOut->stop();
  if (FinestresObertes() == 2)
    unload();
  else
    TmrOut->start();
}

std::unique_ptr<DevolverWindow> makeDevolver(DadesGlobals& DG) { return std::make_unique<Devolver>(DG); }

}  // namespace lumo
