#pragma once
// What the money windows of the payment library share: each carries out
// one machine operation while the point of sale waits in its modal show.
//
// The opener creates the window, sets DG and the inputs, and calls
// showModal(). The load step runs when the show starts (the inputs are set
// by then): it takes TW from DG and binds its events, prepares the short
// list, recolours, centres, runs the window's own steps, translates the
// window, makes it topmost and starts the inactivity countdown. When the
// operation is over the window sets its outputs and hides itself, at once
// or, while a sub-window (bezel notice, refund window, message box) is
// open over it, once the last one has gone. The opener reads Correcte,
// Errno, ErrDes and the amounts, then unloads the window, which releases
// TW's events. TW and DG stay set after the unload: a Disconnect of the host
// unloads the window while one of its handlers may still wait for the
// machine, and that handler goes on once the wait ends.
//
// Shared handling, the window choosing through `Rules`:
// - the countdown (`tmr`, one tick a second) asks COMMON Lit29 after
//   DG.TiempoAbort idle seconds; No aborts (abortOperation) and ends with
//   error 23 once the machine's operation has ended (settling, below); an
//   operation the machine completed all the same (its end reports the
//   whole target reached without error) ends as its normal end does, since
//   the machine has made the sale or the pay-out;
// - the end of an operation (TW Disabled): errors 27 and 28 (and 70 where
//   the window retries it) offer to pay what is left again; a retry keeps
//   what was already paid in PagatAbans, which the window adds to the new
//   operation's progress;
// - the pending-item questions (MaxCoinsWarning, ProtectedValueNote), the
//   warning box and the bezel notice;
// - the deferred close (`Timer`, 100 ms);
// - an error the machine did not report (a frame the client could not
//   decode, 50, or a start or retry whose answer did not come in time, 92),
//   or a handler's own error (a refresh whose reply cannot be read), leaves
//   the machine's operation running: the window stops it as its cancel
//   does (stopOperation);
// - settling: a window never returns while its operation may still run.
//   After a stop or the countdown's No it goes through the settle
//   (StoppedOperation.h, whose steps are payment/core/Settle.h's
//   Kind::Stopped) up to the operation's end or a
//   quiet second (nothing raised, nothing read by the client and still
//   waiting to be raised) with the machine at rest, so that its amounts say
//   what moved, and only then closes; the feed (OperationFeed.h) hands it
//   only its own operation's events, as the record of the machine's
//   operations placed them, so neither another till's events nor the next
//   operation's count in its quiet second, and the next operation cannot
//   take that end, nor any later one, as its own. Once a frame of the
//   operation was not decoded, the client's own end for it ends nothing,
//   and neither does the rest: only the machine's end tells what that frame
//   carried. A machine that takes or pays money again after a stop it
//   ignored (sent while it stood stopped, state 6) is stopped again, unless
//   the machine was seen at rest since the operation began: what it takes
//   then is another till's. One whose operation goes the settle's bound
//   without a word ends the window with error 35 (the stop not carried out
//   in time) and what it saw move, so that the till is never held for good;
// - a No that comes while a command starting the operation still waits for
//   its reply (startCommand) is held until the command has returned: the
//   machine may begin what the command asked only when it answers, and a
//   stop sent before would leave that running; an operation whose end
//   came while the No was held has nothing left to give up;
// - a cancel, or Añadir's keep, whose answer did not come
//   (cancelUnanswered) ends as the give-up does: the machine may have given
//   the money back, or closed the operation, or may still take money;
// - the link to the machine closing (state 0) while the operation runs:
//   no event can end it any more, so the window ends with the client's
//   error (90) instead of waiting for ever, also when it was settling;
//   once the machine has reported the end, that end stands
//   (refreshAfterTheEnd);
// - a link that stays open while nothing comes on it any more (a cable
//   pulled further along, a controller that hangs): after 20 s without a
//   word while the operation is open the machine is asked for its state,
//   and no answer within that question's wait ends the link, and so the
//   window, as a close does (watchLink); a machine that answers goes on,
//   unless the operation is over there (seen at rest since it began), its
//   end late or told under another number (a controller whose numbers
//   contradict themselves): the window then ends with error 42 and what it
//   heard. Once it rested, what the machine runs is another till's, whose
//   words keep the link busy but are none of ours: the machine is asked 20 s
//   after the rest, whatever the link carried since;
// - the operation's life is the record's (MachineOperations.h): the feed
//   tells the window its end once, heard, found at rest or by the link's
//   loss, and once the operation no longer runs at the machine (ended, or
//   the machine seen at rest since it began) the window sends nothing for
//   it, no stop, no cancel's or keep's Totalize, no read, and keeps its
//   buttons held whatever another till's states say;
// - the refund window (openRefund), opened from the event loop once the
//   handler that asks for it has returned, so that the machine's queued
//   events, which the client holds back while a handler runs, reach it.
//
// The payment object registers the refund window (setDevolverFactory with
// makeDevolver, Devolver.h) and the bezel notice (setBezelNotice) once.
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "payment/core/MachineOperations.h"
#include "payment/core/Settle.h"
#include "payment/screens/ClientMachine.h"
#include "payment/screens/StoppedOperation.h"
#include "payment/windows/EventBindings.h"
#include "payment/windows/LumoWindow.h"
#include "payment/windows/SemaforLists.h"
#include "wire/ErrorCodes.h"

namespace tw {
class _TWarden;
}

namespace lumo {

class DadesGlobals;

// The bezel notice of the payment core, shown modally over a window while
// the machine holds a note in its bezel; `unload` closes it. Until one is
// registered the windows show none.
struct BezelNotice {
  std::function<void(DadesGlobals&)> showModal;
  std::function<void()> unload;
};
void setBezelNotice(BezelNotice notice);

// The inactivity question (COMMON Lit29, Si and No): 6 or 7.
std::int16_t askToContinue();
// The max-coins question about the counts of NumberInfo; Si accepts the
// pending coins, No rejects them. `coinsWord` follows the count (COMMON
// Lit5, "monedas."). False when the coins were rejected. Nothing is
// answered once `stillRuns` says the operation asked about is over.
bool answerMaxCoins(tw::_TWarden& TW, const std::string& NumberInfo, const std::function<bool()>& stillRuns);
bool answerMaxCoins(tw::_TWarden& TW, const std::string& NumberInfo, const std::string& coinsWord,
                    const std::function<bool()>& stillRuns);

// How a money window stops the machine's operation: Disable without paying
// back and, when that is accepted, discard the operation and any payout it
// left pending. True when the machine accepted the Disable.
bool stopMachineOperation(tw::_TWarden& TW);

// While it lives, every reply wait of TW ends by `byMs` (the clock's
// count): a settle's stop is waited for only until the settle's bound.
class WaitsEndBy {
 public:
  WaitsEndBy(tw::_TWarden& TW, double byMs);
  WaitsEndBy(const WaitsEndBy&) = delete;
  WaitsEndBy& operator=(const WaitsEndBy&) = delete;
  ~WaitsEndBy();

 private:
  tw::_TWarden& TW_;
};

class OperationWindow : public LumoWindow {
 public:
  bool Correcte = false;
  std::int16_t Errno = 0;
  std::string ErrDes;
  DadesGlobals* DG = nullptr;

  ~OperationWindow() override;

  // The operator rejected coins the machine was to pay (the max-coins
  // question): what the window pays is less than the operation asked.
  bool coinsRejected() const { return coinsRejected_; }

  // The controls the windows share.
  QTimer* tmr;    // inactivity countdown
  QTimer* Timer;  // deferred close
  ListView* lstFaltes = nullptr;
  ImageList ImgLstLED;

 protected:
  struct Rules {
    bool threeColumnList = false;  // Añadir's short list
    bool disabledStopsCountdown = true;
    bool retries70 = false;  // Cobrar also retries a payment timeout
    bool warningStopsCountdown = true;
    bool bezelOnlyWithoutSubWindows = false;  // Pagar
    bool countdownAbortTrace = true;          // "tmr_Timer Activa Timer" on a deferred close
    bool countdown = true;                    // Cambio has none
  };
  OperationWindow(std::string name, Rules rules);

  // The window's own load steps, between centring and translation.
  virtual void loadSteps() {}
  // The window's part of the countdown's No answer, before Errno 23: the
  // commands that stop the machine's operation, if any; false when the
  // machine refused them or did not answer.
  virtual bool abortOperation() { return true; }
  // The output amount a retry must not lose (Canvi, Pagat).
  virtual std::int32_t paidOut() const = 0;
  // A normal end (error 0) after the common outputs were set; true when
  // the window stays open for a further operation it has started.
  virtual bool normalEnd() {
    Correcte = !Cancelat;
    return false;
  }
  // The machine ended the operation for good (no retry runs), before the
  // close request; closeDeferred when that close has to wait.
  virtual void operationEnded() {}
  virtual void closeDeferred() {}
  // Each tick of the deferred close; hides once no sub-window is open.
  virtual void closeTick();
  // The protected note's value as the question shows it.
  virtual std::string protectedNoteValue(std::int32_t Value) const;

  // Machine events; the defaults do what every window does.
  virtual void TW_Disabled(std::int32_t ErrorCode, const std::string& ErrorDescription, std::int32_t CurrentValue,
                           std::int32_t TargetValue, std::uint8_t State, std::uint8_t Operation);
  virtual void TW_MaxCoinsWarning(const std::string& ValuesInfo, const std::string& NumberInfo);
  virtual void TW_ProtectedValueNote(std::int32_t Value, std::int32_t PayoutNeeds, std::int32_t TotalChange,
                                     std::uint8_t Operation);
  virtual void TW_Warning(std::int32_t Code, const std::string& Description);
  virtual void TW_NoteHeldInBezel(bool NotePresent);
  virtual void TW_ProcessInterrupted(std::uint8_t State, std::int32_t Value, std::int32_t target,
                                     std::uint8_t Operation);
  virtual void TW_StateChange(std::uint8_t, std::uint8_t) {}
  virtual void TW_ValueIN(std::int32_t, std::int32_t, std::uint8_t) {}
  virtual void TW_ValueOUT(std::int32_t, std::int32_t, std::uint8_t) {}

  void ReiniciaTemps();
  void stopCountdown() { tmr->stop(); }
  virtual void RefrescaFaltes();
  // The outputs of a refused command: the machine's number and text.
  void takeMachineError();
  // Tells the operator the last refused command's number and text (mode
  // 4000), as a full coin cash box at the start is told.
  void tellMachineError();
  // The outputs of an operation the operator gave up: error 23.
  void rejectedByOperator();
  // The list icon of a traffic light: 3 green, 2 red, 1 orange.
  static int lightIcon(std::int16_t light) { return light == 0 ? 3 : light == 2 ? 2 : 1; }
  // Hides now, or once the last sub-window over the window has gone.
  // True when the close had to wait.
  bool requestClose();
  // How an operation left running by an error is stopped; false when the
  // machine refused the stop or did not answer.
  virtual bool stopOperation() { return stopMachineOperation(*TW); }
  // A command starting the window's operation has returned `accepted`:
  // the record is told of the operation begun, also when the answer did
  // not come (the machine may have begun it), with what the client read
  // before the command's reply and the `target` it named. Returns
  // `accepted`.
  bool began(MachineOperations::Kind kind, bool accepted, std::optional<std::int32_t> target = std::nullopt);
  // Whether the machine did not report the error `code` itself, so that
  // its operation may still be running.
  static bool unreported(std::int16_t code) { return code == wire::kErrSystem || code == wire::kErrNoAnswer; }
  // Ends the operation on such an error (Errno and ErrDes set): stops the
  // machine's operation, then closes once its events have come, at its end
  // or after a quiet second with the machine at rest. An operation that no
  // longer runs at the machine is not stopped: the window ends with the
  // error, or with 42 when it rested there and its end was not heard; but
  // once a frame of it was not decoded the window waits for that end
  // (within the settle's bound), which alone tells what the frame carried.
  void stopAndSettle();
  // The window's operation still runs at the machine, as the record says:
  // begun, not ended, and the machine not seen at rest since. Nothing is
  // sent for it once it does not (a Totalize, a read, a stop): what the
  // machine runs by then is another till's.
  bool ownRunsAtTheMachine() const;
  // The record saw the machine at rest since the window's operation began,
  // its end unheard: a stop or a give-up ends the window so (overUnheard),
  // and a cancel waits for the end, which tells what the operation did.
  bool restedSinceItBegan() const;
  // The window's operation began and is over at the machine: a question
  // the machine asks now is another till's. One asked while the start
  // awaits its reply is still the window's own.
  bool ownOperationOver() const { return begun_ && !ownRunsAtTheMachine(); }
  // What the window's operation took in (ValueIN) or is to reach
  // (TargetValue), read from the machine while it runs there: by its own
  // number once an event told it, and as the one the machine runs only
  // while none did (just after its start was accepted). False, `value`
  // untouched, when nothing was read.
  bool readOwnTakenIn(std::int32_t& value);
  bool readOwnTarget(std::int32_t& value);
  // Reads DG's levels and cash box once the machine has reported the
  // operation's end without error. That end is the window's result: a read
  // that fails, the link lost during it included, leaves it alone, and the
  // next operation meets the link as it is (the payment object connects
  // again).
  void refreshAfterTheEnd();
  // What the record holds of the operation the window began (its last
  // start, a retry's included); none before one began.
  const MachineOperations::Operation* ownOperationRecord() const;
  // Waiting for the stopped or given-up operation's events; the window's
  // controls stay disabled meanwhile.
  bool settling() const { return settling_; }
  // Sends a command that starts the window's operation and returns its
  // result. The countdown's No that comes while its reply is awaited gives
  // up once the window has taken that result.
  bool startCommand(const std::function<bool()>& command);
  // The countdown was answered No while a start waited: nothing more is
  // to be started.
  bool giveUpHeld() const { return giveUpHeld_; }
  // After a cancel (Totalize 0), or a keep (Totalize at the amount put in),
  // failed: when the machine did not report that failure itself, stops the
  // operation, settles and returns true; the window then ends with that
  // error and what it saw move.
  bool cancelUnanswered();
  // The bezel notice follows the same rule as the refund window: it is
  // shown from the event loop once the handler that asks for it returns.
  // Shows the refund window for `amount` once the running handler has
  // returned, then calls `done` with its Correcte; ends with ReiniciaTemps.
  // From the call on the refund window counts as open (DevolverObert), so
  // a close waits for it, and this window's countdown holds while it is
  // up (it has its own). When the machine ends the operation before the
  // window could be shown, it is not shown and `done` gets true, as if it
  // had closed on that end.
  void openRefund(std::int32_t amount, std::function<void(bool)> done);
  void unloadBezelNotice();

  void unloadEvent() override;
  // A handler's error ends the operation as the machine's errors do: the
  // close waits for the sub-windows over the window.
  void handlerFailed(const platform::errors::RunTimeError& error) override;

  tw::_TWarden* TW = nullptr;
  std::uint8_t EstatMaquina = 0;
  std::int32_t ValorActual = 0;
  std::int32_t ValorObjectiu = 0;
  std::int16_t SegonsRestants = 0;
  bool Cancelat = false;
  // What earlier operations of this window paid out before a retry.
  std::int32_t PagatAbans = 0;

 private:
  void loadAtFirstShow() override;
  void bindEvents();
  void countdownTick();
  // The countdown's No: stops the operation as the window does and waits
  // for its end.
  void giveUp();
  void disabled(std::int32_t ErrorCode, const std::string& ErrorDescription, std::int32_t CurrentValue,
                std::int32_t TargetValue, std::uint8_t State, std::uint8_t Operation);
  void valueIn(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation);
  void valueOut(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation);
  void stateChanged(std::uint8_t CurrentState, std::uint8_t OldState);
  // A settle ended on its operation's end: the window's figures take what
  // the record holds of the operation beyond what the window heard.
  void figuresOfTheEnd(std::int32_t target, std::uint8_t Operation);
  // Asks to pay what is left again; true when that payment started.
  bool retryStarted();
  void endRefund();
  // Settles the operation once the window's stop had its reply.
  void settle();
  // Anything the machine reports while the window settles: the quiet
  // second starts again, and the bound is looked at.
  void heardWhileSettling();
  // The settle's view of the machine; `quiet` once a quiet second passed,
  // `raised` the state a state change raises.
  void lookWhileSettling(bool quiet, std::optional<std::uint8_t> raised = std::nullopt);
  // Carries out the settle's steps until it waits, or ends the window at
  // its exit.
  void carryOutSettle();
  void settled();
  void settleTick();
  // Asks the machine for its state when the link has been quiet too long,
  // or as long since the operation was seen over at the machine; the feed
  // judges the answer (OperationFeed::answered).
  void watchLink();
  // The record ended the window's operation without its end heard: found
  // over at the machine (overUnheard), or its link lost.
  void endedUnheard(MachineOperations::Ending how);
  void overUnheard();
  // Ends the window with its error and nothing sent to the machine.
  void endWithoutStop();
  // The number a read names the window's operation by; none once it no
  // longer runs at the machine.
  std::optional<std::uint8_t> ownNumberToAsk() const;
  // The No's give-up, once the events the client held as it came
  // (`heldThrough` of its count of events read) are raised.
  void giveUpOnceRaised(std::uint64_t heldThrough);
  // A No held back still has an operation to give up: the window is not
  // closing or settling, and the operation's end has not come meanwhile,
  // whose handler may still wait for the machine (a refresh) before it
  // closes the window.
  bool heldNoMayGiveUp() const;
  // Nothing the operator touches acts on an operation being stopped.
  void holdControls();
  // The sub-windows asked for and not shown yet no longer count as open.
  void forgetPendingSubWindows();
  // A bezel notice asked for and no longer needed: the flag as it was.
  void dropPendingBezel();

  Rules rules_;
  bool refundOpen_ = false;
  bool bezelPending_ = false;     // the bezel notice asked for, not yet shown
  bool bezelFlagBefore_ = false;  // BezelObert when it was asked for
  bool closeRequested_ = false;
  bool settling_ = false;                    // stopped or given up, waiting for its events
  QTimer* settle_;                           // the quiet second
  std::optional<ClientMachine> client_;      // the machine as the window's settle meets it
  std::optional<StoppedOperation> stopped_;  // its steps
  bool settled_ = false;                     // and told
  bool endTaken_ = false;                    // the machine's end is the result (refreshAfterTheEnd)
  bool givenUp_ = false;                     // by the countdown's No
  bool begun_ = false;                       // the record holds the window's operation as begun
  std::uint64_t serial_ = 0;                 // the record's serial of it
  QTimer* linkWatch_;
  double openedMs_ = 0;               // the clock's count when the window loaded
  std::optional<double> restedAtMs_;  // and when its operation was seen to rest
  std::uint8_t raisedState_ = 0;      // the machine's state as last raised
  // What the window's operation reported taking and paying out, as heard.
  std::int32_t heardIn_ = 0;
  std::int32_t heardOut_ = 0;

  int startsAwaited_ = 0;       // start commands waiting for their reply
  bool giveUpHeld_ = false;     // the No came while one did
  bool coinsRejected_ = false;  // the max-coins question answered No
  EventBindings connections_;
};

}  // namespace lumo
