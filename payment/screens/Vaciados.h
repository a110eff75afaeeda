#pragma once
// The emptying window: "Recaudación" tells the machine that the coin cash
// box, the note cash box or both have been emptied; "Cambio" has it empty
// the change stock of its coin devices, note devices or both, with the wait
// window FondoEspera shown until the machine reports the end. Each action
// refreshes the counts in DG and closes the window.
//
//   Vaciados w;  w.DG = &dg;  w.showModal();  w.unload();
//
// A refused command shows the machine's error and keeps the window open
// (the counts were not reset). The wait for the end of a change emptying
// also ends, with its error shown, when the link drops or after
// `emptyingTimeoutMs`. While a library sub-window (a message box, the
// bezel notice, the refund window) is open the wait window's close is
// retried every 500 ms.
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdint>
#include <string>

#include "payment/windows/EventBindings.h"
#include "payment/windows/LumoWindow.h"

namespace tw {
class _TWarden;
}

namespace lumo {

class DadesGlobals;
class FondoEspera;

class Vaciados : public LumoWindow {
 public:
  Vaciados();

  DadesGlobals* DG = nullptr;

  // The longest a change emptying may wait for its end: the client's own
  // wait for the command (500 s) and a margin. Tests shorten it.
  static int emptyingTimeoutMs;

  // The controls, for the tests that drive the window.
  QLabel* lblCambio;
  QLabel* lblRecaudacion;
  QPushButton *cmdMonedas2, *cmdBilletes2, *cmdAmbos2;
  QPushButton *cmdMonedas, *cmdBilletes, *cmdAmbos;
  QPushButton* cmdSalir;
  QTimer* tmrOut;

  bool waiting() const { return espera_ != nullptr; }

 protected:
  void loadAtFirstShow() override { Form_Load(); }
  void unloadEvent() override;

 private:
  void Form_Load();
  void emptyCashBox(int device);
  void emptyChange(int device, const char* status);
  void TancaEspera();
  void endWaitWith(std::int32_t code);

  tw::_TWarden* TW = nullptr;
  FondoEspera* espera_ = nullptr;
  QTimer* timeout_;
  std::string failure_;  // why the wait ended without the machine's end
  EventBindings connections_;
};

}  // namespace lumo
