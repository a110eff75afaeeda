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
// TW's events.
//
// Shared handling, the window choosing through `Rules`:
// - the countdown (`tmr`, one tick a second) asks COMMON Lit29 after
//   DG.TiempoAbort idle seconds; No aborts (abortOperation) and ends with
//   error 23;
// - the end of an operation (TW Disabled): errors 27 and 28 (and 70 where
//   the window retries it) offer to pay what is left again; a retry keeps
//   what was already paid in PagatAbans, which the window adds to the new
//   operation's progress;
// - the pending-item questions (MaxCoinsWarning, ProtectedValueNote), the
//   warning box and the bezel notice;
// - the deferred close (`Timer`, 100 ms).
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "payment/windows/LumoWindow.h"
#include "payment/windows/SemaforLists.h"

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
// pending coins, No rejects them.
void answerMaxCoins(tw::_TWarden& TW, const std::string& NumberInfo);

class OperationWindow : public LumoWindow {
 public:
  bool Correcte = false;
  std::int16_t Errno = 0;
  std::string ErrDes;
  DadesGlobals* DG = nullptr;

  ~OperationWindow() override;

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
  };
  OperationWindow(std::string name, Rules rules);

  // The window's own load steps, between centring and translation.
  virtual void loadSteps() {}
  // The window's part of the countdown's No answer, before Errno 23.
  virtual void abortOperation() {}
  // The output amount a retry must not lose (Canvi, Pagat).
  virtual std::int32_t paidOut() const = 0;
  // A normal end (error 0) after the common outputs were set.
  virtual void normalEnd() { Correcte = !Cancelat; }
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
  // Hides now, or once the last sub-window over the window has gone.
  // True when the close had to wait.
  bool requestClose();

  void showEvent(QShowEvent* event) override;
  void unloadEvent() override;

  tw::_TWarden* TW = nullptr;
  std::uint8_t EstatMaquina = 0;
  std::int32_t ValorActual = 0;
  std::int32_t ValorObjectiu = 0;
  std::int16_t SegonsRestants = 0;
  bool Cancelat = false;
  // What earlier operations of this window paid out before a retry.
  std::int32_t PagatAbans = 0;

 private:
  void load();
  void bindEvents();
  void releaseEvents();
  void countdownTick();
  // Asks to pay what is left again; true when that payment started.
  bool retryStarted();

  Rules rules_;
  bool loadRun_ = false;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace lumo
