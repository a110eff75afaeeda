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
// also ends, with its error shown, when the link drops, when it stays
// quiet and the machine does not answer for it (90), and when no piece
// has moved for long (92), as a closing's does (EmptyingWatch.h); only the
// emptying's own end (as the record of the machine's operations,
// MachineOperations.h, tells it) ends the wait, not the late end of an
// operation before it; a machine that answers the link's question at rest
// once the emptying is over there, its end told under another number,
// ends it too (42). While a
// library sub-window (a message box, the bezel notice, the refund window)
// is open the wait window's close is retried every 500 ms.
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <cstdint>
#include <string>

#include "payment/windows/EmptyingWatch.h"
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
  EmptyingWatch watch_{*this, [this](auto check) { return guarded(check); }};
  std::string failure_;  // why the wait ended without the machine's end
  EventBindings connections_;
};

}  // namespace lumo
