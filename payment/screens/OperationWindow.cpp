#include "payment/screens/OperationWindow.h"

#include <QMetaObject>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <vector>

#include "cashclient/TWardenInterface.h"
#include "payment/core/CommaList.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/ModIdi.h"
#include "payment/screens/AmountBox.h"
#include "payment/windows/FormTexts.h"
#include "payment/windows/ModIntegra.h"
#include "payment/windows/OperationFeed.h"
#include "payment/windows/Qlbox.h"
#include "payment/windows/QuietLink.h"
#include "payment/windows/Topmost.h"
#include "platform/clock/Clock.h"
#include "platform/debugout/DebugOut.h"
#include "wire/ErrorCodes.h"
#include "wire/MachineStates.h"

namespace lumo {

namespace {

BezelNotice& bezelNotice() {
  static BezelNotice notice;
  return notice;
}

const std::string kCrLf = "\r\n";

// The client raises what it read within a tick of its event timer (50 ms)
// once no command waits: a quiet second after the stop (nothing raised,
// nothing read and still waiting to be), with the machine at rest and no
// end reported, the stopped operation has nothing more to tell.
constexpr int kSettleMs = 1000;
// How often a give-up held for the events the client holds back looks again.
constexpr int kEventsRaisedPollMs = 50;
// The settle's bound stays above the quiet link's bound and its question's
// wait (5 s), so that a dead link is told as such and not as a stop the
// machine ignored.
static_assert(kQuietLinkMs + 5000 < Settle::kBoundMs);

}  // namespace

void setBezelNotice(BezelNotice notice) { bezelNotice() = std::move(notice); }

std::int16_t askToContinue() {
  return MostraMissatge(
      TextComu("Lit29", "Ha pasado el tiempo definido desde el último movimiento. ¿Desea continuar la operación?"), 31);
}

bool answerMaxCoins(tw::_TWarden& TW, const std::string& NumberInfo, const std::function<bool()>& stillRuns) {
  return answerMaxCoins(TW, NumberInfo, TextComu("Lit5", "monedas."), stillRuns);
}

bool answerMaxCoins(tw::_TWarden& TW, const std::string& NumberInfo, const std::string& coinsWord,
                    const std::function<bool()>& stillRuns) {
  std::int16_t pieces = 0;
  for (const std::string& count : splitList(NumberInfo)) pieces = std::int16_t(pieces + std::atoi(count.c_str()));
  const std::string question = TextComu("Lit4", "Se van a devolver") + " " + std::to_string(pieces) + " " + coinsWord +
                               kCrLf + TextComu("Lit6", "¿Desea proceder?");
  const bool accepted = MostraMissatge(question, 2031) == 6;
  // While the box was up the operation may have ended and another till's
  // begun: an answer now would land in that till's sale.
  if (!stillRuns()) return true;
  if (accepted) {
    TW.AcceptPending();
    return true;
  }
  TW.RejectPending();
  return false;
}

WaitsEndBy::WaitsEndBy(tw::_TWarden& TW, double byMs) : TW_(TW) { TW_.setWaitsEndBy(byMs); }

WaitsEndBy::~WaitsEndBy() { TW_.setWaitsEndBy(std::nullopt); }

bool stopMachineOperation(tw::_TWarden& TW) {
  if (!TW.Disable(false)) return false;
  TW.DiscardOperation(255);
  TW.DiscardPayOperation();
  return true;
}

OperationWindow::OperationWindow(std::string name, Rules rules)
    : LumoWindow(std::move(name), true), tmr(new QTimer(this)), Timer(new QTimer(this)), rules_(rules) {
  setTitleButtons(TitleButtons::None);
  reportsIn(Correcte, Errno, ErrDes);
  tmr->setInterval(1000);
  connect(tmr, &QTimer::timeout, this, guarded([this] { countdownTick(); }));
  Timer->setInterval(100);
  connect(Timer, &QTimer::timeout, this, guarded([this] { closeTick(); }));
  settle_ = new QTimer(this);
  settle_->setSingleShot(true);
  settle_->setInterval(kSettleMs);
  connect(settle_, &QTimer::timeout, this, guarded([this] { settleTick(); }));
  linkWatch_ = new QTimer(this);
  linkWatch_->setInterval(kLinkCheckMs);
  connect(linkWatch_, &QTimer::timeout, this, guarded([this] { watchLink(); }));
}

OperationWindow::~OperationWindow() {
  connections_.release();
  forgetPendingSubWindows();
}

void OperationWindow::loadAtFirstShow() {
  TW = DG->TW;
  client_.emplace(*DG, [this] { return givenUp_ ? abortOperation() : stopOperation(); });
  stopped_.emplace(DG->operations, *client_);
  bindEvents();
  if (lstFaltes) {
    if (rules_.threeColumnList)
      PreparaSemaforsW(*DG->im, ImgLstLED, *lstFaltes);
    else
      PreparaSemaforsBreuW(*DG->im, ImgLstLED, *lstFaltes);
  }
  PintaForm(*this, DG->ColorEdit, DG->BGColor, DG->InvColor);
  CentraForm(*this);
  loadSteps();
  TradueixForm(*this);
  for (QPushButton* button : findChildren<QPushButton*>()) wrapCaption(*button);
  SetTopmost(*this, true);
  if (rules_.countdown && DG->TiempoAbort() > 0) ReiniciaTemps();
  openedMs_ = platform::clock::monotonicMs();
  linkWatch_->start();
}

void OperationWindow::unloadEvent() {
  tmr->stop();
  Timer->stop();
  settle_->stop();
  linkWatch_->stop();
  connections_.release();
  forgetPendingSubWindows();
}

void OperationWindow::handlerFailed(const platform::errors::RunTimeError& error) {
  stopCountdown();
  takeHandlerError(error);
  Correcte = false;
  if (settling_) return;  // the stop already waits for the operation's end
  const std::uint8_t state = TW->State();
  if (!closeRequested_ && state != wire::kStateOff && state != wire::kStateAtRest) return stopAndSettle();
  operationEnded();
  requestClose();
}

void OperationWindow::bindEvents() {
  using W = tw::_TWarden;
  // Whatever the machine reports while the window settles: its operation
  // may not be over yet, and a second without news starts again. Taken
  // before the handlers, which may send commands and wait. Of the events
  // that belong to an operation, only the window's own count.
  const auto heard = [this](auto event) { return connect(TW, event, this, [this] { heardWhileSettling(); }); };
  const auto heardThen = [this](auto handler) {
    return [this, handler = guarded(handler)](auto... args) mutable {
      heardWhileSettling();
      handler(args...);
    };
  };
  connections_ = {heard(&W::MaxCoinsWarning), heard(&W::ProtectedValueNote), heard(&W::Warning),
                  heard(&W::NoteHeldInBezel), heard(&W::StateChange)};
  connections_.add(DG->feed->follow(OperationFeed::From::Next, this,
                                    {.valueIn = heardThen(&OperationWindow::valueIn),
                                     .valueOut = heardThen(&OperationWindow::valueOut),
                                     .interrupted = heardThen(&OperationWindow::TW_ProcessInterrupted),
                                     .end = guarded(&OperationWindow::disabled),
                                     .endedUnheard = guarded(&OperationWindow::endedUnheard)}));
  connections_.add({
      connect(TW, &W::MaxCoinsWarning, this, guarded(&OperationWindow::TW_MaxCoinsWarning)),
      connect(TW, &W::ProtectedValueNote, this, guarded(&OperationWindow::TW_ProtectedValueNote)),
      connect(TW, &W::Warning, this, guarded(&OperationWindow::TW_Warning)),
      connect(TW, &W::NoteHeldInBezel, this, guarded(&OperationWindow::TW_NoteHeldInBezel)),
      connect(TW, &W::StateChange, this, guarded(&OperationWindow::stateChanged)),
  });
}

void OperationWindow::ReiniciaTemps() {
  SegonsRestants = std::int16_t(std::min<std::int32_t>(DG->TiempoAbort(), 32767));
  if (rules_.countdown && !refundOpen_ && !settling_ && !giveUpHeld_ && DG->TiempoAbort() > 0) tmr->start();
}

void OperationWindow::RefrescaFaltes() {
  lstFaltes->clear();
  std::vector<std::int16_t> sem, faltes;
  DG->CalculNouSemafors(sem, faltes);
  for (std::uint8_t i = 0; i < DG->NumeroDenominacions(); ++i) {
    if (faltes[i] <= 0 || DG->Inhibicions(i) != 0) continue;
    lstFaltes->addRow({FormatejaDreta(*DG, DG->Denoms(i), 7)}, lightIcon(sem[i]));
  }
}

void OperationWindow::takeMachineError() {
  Errno = TW->ErrorCode();
  ErrDes = TextError(Errno, TW->ErrorDescription());
}

void OperationWindow::tellMachineError() {
  MostraMissatge(std::to_string(TW->ErrorCode()) + "-" + TextError(TW->ErrorCode(), TW->ErrorDescription()), 4000);
}

void OperationWindow::rejectedByOperator() {
  Correcte = false;
  Errno = wire::kErrPayoutCancelled;
  ErrDes = TextError(wire::kErrPayoutCancelled, "Pago rechazado por el operador");
}

bool OperationWindow::requestClose() {
  closeRequested_ = true;
  if (FinestresObertes() == 0) {
    hide();
    return false;
  }
  Timer->start();
  return true;
}

void OperationWindow::stateChanged(std::uint8_t CurrentState, std::uint8_t OldState) {
  raisedState_ = CurrentState;
  // The record has taken this state already.
  if (!restedAtMs_ && restedSinceItBegan()) restedAtMs_ = platform::clock::monotonicMs();
  TW_StateChange(CurrentState, OldState);
  if (settling_) {
    holdControls();
    // A stopped machine ignores a stop: one sent then does not keep it
    // from taking or paying money again, and the settle sends it again.
    lookWhileSettling(false, CurrentState);
    return carryOutSettle();
  }
  // Once its operation rested, what the machine does is another till's
  // (its state 2 frees no button): the operator waits for the late end.
  if (restedSinceItBegan()) holdControls();
}

void OperationWindow::endedUnheard(MachineOperations::Ending how) {
  // A settle ends at its own exits, the rest and the link's loss among them.
  if (settling_ || !isVisible() || closeRequested_) return;
  if (how == MachineOperations::Ending::AtRest) return overUnheard();
  // The link closed (or the machine was shut down): the operation's end
  // can no longer come.
  if (endTaken_) return;
  stopCountdown();
  takeMachineError();
  Correcte = false;
  operationEnded();
  requestClose();
}

void OperationWindow::refreshAfterTheEnd() {
  endTaken_ = true;
  DG->refreshAfterMoneyMoved();
}

void OperationWindow::stopAndSettle() {
  if (!stopped_->stop(serial_)) return endWithoutStop();
  settle();
}

bool OperationWindow::began(MachineOperations::Kind kind, bool accepted, std::optional<std::int32_t> target) {
  if (accepted || unreported(TW->ErrorCode())) {
    DG->operations.began(kind, TW->eventsReadBeforeReply(), target);
    begun_ = true;
    heardIn_ = heardOut_ = 0;
    serial_ = DG->operations.current()->serial;
    restedAtMs_.reset();
  }
  return accepted;
}

const MachineOperations::Operation* OperationWindow::ownOperationRecord() const {
  return begun_ ? DG->operations.current() : nullptr;
}

bool OperationWindow::startCommand(const std::function<bool()>& command) {
  ++startsAwaited_;
  const bool started = command();
  --startsAwaited_;
  // From the event loop, once the handler that sent the command has taken
  // its result; a start that failed has ended the window already.
  if (started && giveUpHeld_ && startsAwaited_ == 0)
    QTimer::singleShot(0, this, guarded([this] {
                         giveUpHeld_ = false;
                         if (heldNoMayGiveUp()) giveUp();
                       }));
  return started;
}

bool OperationWindow::cancelUnanswered() {
  if (!unreported(TW->ErrorCode())) return false;
  // A lost link has ended the window already, and a give-up answered
  // during the reply's wait has stopped the operation and settles it: each
  // with its own error.
  if (closeRequested_ || settling_) return true;
  takeMachineError();
  stopAndSettle();
  return true;
}

void OperationWindow::settle() {
  tmr->stop();
  settling_ = true;
  holdControls();
  stopped_->settle(raisedState_);
  settle_->start();
}

void OperationWindow::heardWhileSettling() {
  if (!settling_) return;
  settle_->start();
  // A machine that keeps talking still reaches the bound.
  lookWhileSettling(false);
  carryOutSettle();
}

void OperationWindow::lookWhileSettling(bool quiet, std::optional<std::uint8_t> raised) {
  stopped_->look(quiet, raised);
}

void OperationWindow::carryOutSettle() {
  if (!settling_) return;
  const std::optional<Settle::State> exit = stopped_->carryOut();
  // An exit raised within a stop's reply wait was taken where it was raised.
  if (!exit || !settling_) return;
  if (*exit == Settle::State::Unended) {
    // The operation may still run: the opener is told so.
    Errno = wire::kErrCommandTimeout;
    ErrDes = TextError(Errno, machineErrorText(Errno));
  } else if (*exit == Settle::State::LinkClosed && TW->ErrorCode() != 0) {
    // Nothing more can come, and the end of what was stopped was not
    // seen. A link lost tells so; one this object ended itself leaves
    // the window's error.
    takeMachineError();
  }
  settled();
}

void OperationWindow::holdControls() {
  for (QPushButton* button : findChildren<QPushButton*>()) button->setEnabled(false);
}

void OperationWindow::settleTick() {
  lookWhileSettling(true);
  carryOutSettle();
  if (settling_) settle_->start();
}

void OperationWindow::watchLink() {
  if (closeRequested_ || !isVisible()) return;
  const bool answered = askWhenQuiet(*TW, openedMs_) ||
                        (restedAtMs_ && restedSinceItBegan() && !settling_ && askWhenRested(*TW, *restedAtMs_));
  // A settle judges the rest itself; otherwise the record does, and the
  // feed tells the window (endedUnheard).
  if (answered && !settling_) DG->feed->answered();
}

bool OperationWindow::ownRunsAtTheMachine() const { return begun_ && DG->operations.runsAtTheMachine(serial_); }

std::optional<std::uint8_t> OperationWindow::ownNumberToAsk() const {
  if (!ownRunsAtTheMachine()) return std::nullopt;
  const std::uint8_t number = DG->operations.current()->number;
  return number != 0 ? number : 255;
}

bool OperationWindow::readOwnTakenIn(std::int32_t& value) {
  const std::optional<std::uint8_t> number = ownNumberToAsk();
  return number && TW->ValueIN(value, *number);
}

bool OperationWindow::readOwnTarget(std::int32_t& value) {
  const std::optional<std::uint8_t> number = ownNumberToAsk();
  return number && TW->TargetValue(value, *number);
}

bool OperationWindow::restedSinceItBegan() const { return begun_ && DG->operations.restedUnended(); }

void OperationWindow::endWithoutStop() {
  if (restedSinceItBegan()) return overUnheard();
  stopCountdown();
  Correcte = false;
  operationEnded();
  requestClose();
}

void OperationWindow::overUnheard() {
  // Over at the machine, its end told under another number: how it ended is
  // not known, so it is no success, and the amounts are what was heard.
  stopCountdown();
  Correcte = false;
  Errno = wire::kErrUnexpected;
  ErrDes = TextError(Errno, machineErrorText(Errno));
  operationEnded();
  requestClose();
}

void OperationWindow::settled() {
  settle_->stop();
  stopped_->forget();
  settling_ = false;
  settled_ = true;
  Correcte = false;
  operationEnded();
  if (requestClose() && givenUp_ && rules_.countdownAbortTrace) platform::debugout::write("tmr_Timer Activa Timer");
}

void OperationWindow::openRefund(std::int32_t amount, std::function<void(bool)> done) {
  tmr->stop();
  refundOpen_ = true;
  DevolverObert = true;
  auto ended = std::make_shared<bool>(false);
  auto watch = std::make_shared<EventBindings>();
  *watch = DG->feed->follow(OperationFeed::From::Current, this, {.end = [ended](auto...) { *ended = true; }});
  QTimer::singleShot(0, this, guarded([this, amount, done = std::move(done), ended, watch] {
                       watch->release();
                       if (!refundOpen_) return;  // unloaded meanwhile
                       const bool correcte = *ended || MostraDevolver(amount, *DG);
                       endRefund();
                       if (done) done(correcte);
                       ReiniciaTemps();
                     }));
}

void OperationWindow::forgetPendingSubWindows() {
  dropPendingBezel();
  endRefund();
}

void OperationWindow::dropPendingBezel() {
  if (!bezelPending_) return;
  bezelPending_ = false;
  BezelObert = bezelFlagBefore_;
}

void OperationWindow::endRefund() {
  if (!refundOpen_) return;
  refundOpen_ = false;
  DevolverObert = false;
}

void OperationWindow::unloadBezelNotice() {
  if (bezelNotice().unload) bezelNotice().unload();
}

void OperationWindow::closeTick() {
  if (FinestresObertes() == 0) {
    Timer->stop();
    hide();
  }
}

void OperationWindow::countdownTick() {
  if (SegonsRestants >= 2) {
    --SegonsRestants;
    return;
  }
  tmr->stop();
  const std::int16_t answer = askToContinue();
  // An operation that ended while the question was up has nothing left to
  // give up.
  if (answer == 7 && !closeRequested_ && !settling_) {
    if (startsAwaited_ == 0 && !TW->eventsQueued()) {
      giveUp();
    } else {
      giveUpHeld_ = true;
      holdControls();
      // A question asked inside an event's handling held the later events
      // back: the operation may have ended meanwhile, and the machine may
      // run another till's now.
      if (TW->eventsQueued()) giveUpOnceRaised(TW->eventsRead());
    }
  }
  ReiniciaTemps();
}

void OperationWindow::giveUpOnceRaised(std::uint64_t heldThrough) {
  // Only what was held as the No came: a machine that keeps reporting
  // keeps the queue full, and the give-up waits for nothing of it.
  QTimer::singleShot(kEventsRaisedPollMs, this, guarded([this, heldThrough] {
                       if (!giveUpHeld_ || startsAwaited_ > 0) return;
                       if (TW->eventsRaised() < heldThrough) return giveUpOnceRaised(heldThrough);
                       giveUpHeld_ = false;
                       if (heldNoMayGiveUp()) giveUp();
                     }));
}

bool OperationWindow::heldNoMayGiveUp() const {
  const MachineOperations::Operation* operation = ownOperationRecord();
  return isVisible() && !closeRequested_ && !settling_ && !(operation && operation->endHeard);
}

void OperationWindow::giveUp() {
  // From here the window's stop is the give-up's (abortOperation).
  givenUp_ = true;
  if (!stopped_->stop(serial_)) {
    if (!restedSinceItBegan()) rejectedByOperator();
    return endWithoutStop();
  }
  // A stop that met a dead link has ended the window with the loss.
  if (closeRequested_) return;
  rejectedByOperator();
  settle();
}

void OperationWindow::valueIn(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation) {
  stopped_->heardIn();
  heardIn_ = CurrentValue;
  TW_ValueIN(CurrentValue, target, Operation);
}

void OperationWindow::valueOut(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation) {
  stopped_->heardOut();
  heardOut_ = CurrentValue;
  TW_ValueOUT(CurrentValue, target, Operation);
}

void OperationWindow::figuresOfTheEnd(std::int32_t target, std::uint8_t Operation) {
  // The end says what the operation took and paid out, also what the
  // client could not decode of its words (a frame of a coin): the window
  // tells what the record holds of it, not only what it heard.
  const MachineOperations::Operation* operation = ownOperationRecord();
  if (!operation || !operation->endHeard) return;
  if (operation->took > heardIn_) TW_ValueIN(operation->took, target, Operation);
  if (operation->gaveBack > heardOut_) TW_ValueOUT(operation->gaveBack, target, Operation);
}

void OperationWindow::disabled(std::int32_t ErrorCode, const std::string& ErrorDescription, std::int32_t CurrentValue,
                               std::int32_t TargetValue, std::uint8_t State, std::uint8_t Operation) {
  // A stopped operation's end was told: an end that comes after the quiet
  // second changes nothing.
  if (settled_) return;
  if (settling_) {
    if (!stopped_->heardEnd()) return;
    // The machine finished a given-up operation all the same: that end is
    // what happened.
    const bool completed = ErrorCode == 0 && TargetValue > 0 && CurrentValue >= TargetValue;
    if (!givenUp_ || !completed) {
      figuresOfTheEnd(TargetValue, Operation);
      return settled();  // the error or the No stays the one told
    }
    settle_->stop();
    settling_ = false;
    givenUp_ = false;
  }
  TW_Disabled(ErrorCode, ErrorDescription, CurrentValue, TargetValue, State, Operation);
}

void OperationWindow::TW_Disabled(std::int32_t ErrorCode, const std::string& ErrorDescription,
                                  std::int32_t CurrentValue, std::int32_t TargetValue, std::uint8_t State,
                                  std::uint8_t) {
  Errno = std::int16_t(ErrorCode);
  ErrDes = TextError(Errno, ErrorDescription);
  EstatMaquina = State;
  ValorActual = CurrentValue;
  ValorObjectiu = TargetValue;
  Correcte = Errno == 0;
  if (rules_.disabledStopsCountdown) tmr->stop();
  if (Errno == 0) {
    if (normalEnd()) return;
  } else if (Errno == wire::kErrCoinNotFound || Errno == wire::kErrNoteNotVerified ||
             (Errno == wire::kErrPayoutTimeout && rules_.retries70)) {
    if (retryStarted()) return;
  } else {
    Correcte = false;
  }
  // A frame the client could not decode, or a retry whose answer did not come.
  if (unreported(Errno)) return stopAndSettle();
  operationEnded();
  if (requestClose()) closeDeferred();
}

bool OperationWindow::retryStarted() {
  const std::string question =
      (Errno == wire::kErrCoinNotFound ? TextComu("Lit0", "Se ha excedido el tiempo para encontrar una moneda.")
                                       : TextComu("Lit3", "Se ha excedido el tiempo para encontrar un billete.")) +
      kCrLf + TextComu("Lit1", "¿Desea volver a intentarlo?");
  if (MostraMissatge(question, 2031, TextComu("Lit2", "Devolviendo Cambio")) != 6) {
    Correcte = false;
    return false;
  }
  // The new operation reports its progress from 0: what this one paid
  // stays counted, also when the machine pays without its answer coming.
  PagatAbans = paidOut();
  const std::int32_t left = ValorObjectiu - ValorActual;
  if (began(MachineOperations::Kind::Pays, TW->Pay(left, false), left)) {
    Errno = 0;
    ErrDes.clear();
    return true;
  }
  takeMachineError();
  Correcte = false;
  return false;
}

void OperationWindow::TW_MaxCoinsWarning(const std::string&, const std::string& NumberInfo) {
  // Once our operation is over at the machine, a question is another till's.
  if (ownOperationOver()) return;
  tmr->stop();
  if (!answerMaxCoins(*TW, NumberInfo, [this] { return !ownOperationOver(); })) coinsRejected_ = true;
  ReiniciaTemps();
}

std::string OperationWindow::protectedNoteValue(std::int32_t Value) const { return std::to_string(Value / 100) + "€"; }

void OperationWindow::TW_ProtectedValueNote(std::int32_t Value, std::int32_t, std::int32_t, std::uint8_t) {
  if (ownOperationOver()) return;
  tmr->stop();
  const std::string question = TextComu("Lit7", "Se ha introducido un billete de") + " " + protectedNoteValue(Value) +
                               kCrLf + TextComu("Lit8", "¿Desea aceptarlo?");
  const bool accepted = MostraMissatge(question, 2031) == 6;
  if (ownOperationOver()) return;
  if (accepted)
    TW->AcceptPending();
  else
    TW->RejectPending();
  ReiniciaTemps();
}

void OperationWindow::TW_Warning(std::int32_t Code, const std::string& Description) {
  if (rules_.warningStopsCountdown) tmr->stop();
  MostraMissatge(std::to_string(Code) + "-" + TextWarning(Code, Description), 4000);
  if (rules_.warningStopsCountdown) ReiniciaTemps();
}

void OperationWindow::TW_NoteHeldInBezel(bool NotePresent) {
  if (NotePresent) {
    if (!bezelNotice().showModal) return;
    if (rules_.bezelOnlyWithoutSubWindows && FinestresObertes() != 0) return;
    // Shown from the event loop, as the refund window is: shown from this
    // handler it would hold back the machine's next events, the note taken
    // among them.
    if (!bezelPending_) bezelFlagBefore_ = BezelObert;
    BezelObert = true;
    bezelPending_ = true;
    QTimer::singleShot(0, this, guarded([this] {
                         if (!bezelPending_) return;  // taken, or the window unloaded, meanwhile
                         bezelPending_ = false;
                         BezelObert = true;
                         bezelNotice().showModal(*DG);
                         // Pagar keeps the flag until the machine reports the note taken.
                         if (!rules_.bezelOnlyWithoutSubWindows) BezelObert = bezelPending_;
                       }));
    return;
  }
  if (rules_.bezelOnlyWithoutSubWindows && !BezelObert) return;
  dropPendingBezel();
  unloadBezelNotice();
  if (rules_.bezelOnlyWithoutSubWindows) BezelObert = false;
}

void OperationWindow::TW_ProcessInterrupted(std::uint8_t State, std::int32_t Value, std::int32_t target, std::uint8_t) {
  EstatMaquina = State;
  ValorActual = Value;
  ValorObjectiu = target;
}

}  // namespace lumo
