#pragma once
// The cash-box window: per coin and note of the machine's currency the
// initial and maximum levels, the change stock, the cash box and their
// values, with totals per kind and for the whole system; from it the
// operator closes the cash box (CierreCaja), empties it (Vaciados), edits
// the maximum, initial and alarm levels (Maximos) and the accept states
// (Inhibiciones). It sends no machine command of its own.
//
// The opener (LumoTillwarden.CashBoxControl) sets DG and Modo, shows the
// window, reads the outputs once the show returns, then unloads it:
//
//   Caja w;  w.DG = &dg;  w.Modo = mode;  w.showModal();
//   ErrorCode = w.Errno;  ErrorDescription = w.ErrDes;
//   if (w.Correcte) {
//     coins = w.coinsValueInCB();     // closings done in the window, cents
//     notes = w.notesValueInCB();
//     change = w.remainingChange();   // value of the change stock, cents
//   }
//   w.unload();
//
// The amounts are exact cents, never the captions of LArqC, LArqN and
// lblSisTotC read back: those are rounded to the currency's decimals and
// written in the locale. They are 64-bit because the totals are summed in
// 64 bits; an opener with 32-bit outputs must refuse what does not fit.
//
// Modo is tested on exact values: 1 and 5 disable the configuration buttons
// (accept states, maximum, initial and alarm levels), 4 and 5 the closing
// and emptying buttons; every other value leaves every button enabled.
//
// A machine error (TW Disabled with a code) of an operation begun while it
// is open (by its sub-windows) records Errno and ErrDes and closes the
// window; another till's operations, and the late end of one of ours
// settled before, end nothing here (OperationFeed.h). So does the end of
// the link, which raises no Disabled (TW StateChange to 0: lost, reset or
// closed), as an error 90.
// An error 0 forgets an earlier one, and so does the 27 that ends a
// closing's emptying (the wait window's normal end). The window never
// hides under a window of its own: while the sub-window it opened is up,
// it closes that sub-window first (once nothing stands over it), and while
// a library box (message box, bezel notice, refund window) is open it
// waits, checking every 100 ms (`tmrOut`).
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "payment/windows/EventBindings.h"
#include "payment/windows/LumoWindow.h"
#include "payment/windows/SemaforLists.h"

namespace tw {
class _TWarden;
}

namespace lumo {

class DadesGlobals;

class Caja : public LumoWindow {
 public:
  Caja();

  bool Correcte = false;
  std::int16_t Errno = 0;
  std::string ErrDes;
  std::uint8_t Modo = 0;
  DadesGlobals* DG = nullptr;

  // What the closings done in this showing found in the cash boxes, and the
  // value of the change stock as last refreshed; cents.
  std::int64_t coinsValueInCB() const { return closedCoins_; }
  std::int64_t notesValueInCB() const { return closedNotes_; }
  std::int64_t remainingChange() const { return changeStock_; }

  // The controls, for the tests that drive the window.
  ListView* lstMonedes;
  ListView* lstBitllets;
  ImageList imgLst;
  QLabel* ImgLogo;
  QLabel* ImgCoins;
  QLabel* ImgNotes;
  // The captions, top to bottom (Lang.ini keys Label1_0 ...): 0-3 the
  // groups over the coins, 4 "Total monedas", 5-8 the groups over the
  // notes, 9 "Total billetes", 10 "Total Sistema", 11-13 the closing panel.
  std::vector<QLabel*> Label1;
  QLabel *LblValCurrTotalC, *LblValCBTotalC, *LblValTotalC;
  QLabel *LblValCurrTotalN, *LblValCBTotalN, *LblValTotalN;
  QLabel *lblSisTotC, *lblSisTotCB, *lblSisTotTot;
  QLabel *LArqC, *LArqN, *LArqTot;
  QPushButton* cmdArquear;
  QPushButton* cmdVaciados;
  QPushButton* cmdInhibiciones;
  QPushButton* cmdMaximos;
  QPushButton* cmdIniciales;
  QPushButton* cmdLowLevel;
  QPushButton* cmdCerrar;
  QTimer* tmrOut;

  // The window opened over this one, from its show until the lists show
  // what it changed.
  platform::forms::Window* subWindow() const { return subWindow_; }

 protected:
  void loadAtFirstShow() override { Form_Load(); }
  void unloadEvent() override;

 private:
  void Form_Load();
  void PreparaLlistes();
  void RefrescaLlistes();
  void RefrescaTotals();
  // A refresh of DG whose reply cannot be taken keeps the old values and
  // says why.
  template <class Refresh>
  void refresh(Refresh refreshOf);
  // Shows `window` over this one; `beforeUnload` reads it once it has
  // hidden itself, `after` runs once it is gone.
  template <class SubWindow, class Before, class After>
  void openSubWindow(SubWindow& window, Before beforeUnload, After after);
  void openLevels(const char* mode);
  void cmdArquear_Click();
  void cmdCerrar_Click();
  void TW_Disabled(std::int32_t ErrorCode, const std::string& ErrorDescription);
  void tmrOut_Timer();

  tw::_TWarden* TW = nullptr;
  platform::forms::Window* subWindow_ = nullptr;
  std::int64_t closedCoins_ = 0;
  std::int64_t closedNotes_ = 0;
  std::int64_t changeStock_ = 0;
  EventBindings connections_;
};

}  // namespace lumo
