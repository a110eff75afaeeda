#pragma once
// The accept and inhibit window: every denomination of the main currency as
// a coloured box that the operator touches to choose whether the machine
// accepts it (green), accepts it without paying it out (orange, coins
// only) or refuses it (dark red). The states are read from the machine when
// the show starts and sent back in one command on "Aceptar".
//
//   Inhibiciones w;  w.DG = &dg;  w.showModal();  w.unload();
//   dg.RefrescaInhibicions();   // the opener re-reads what the machine holds
//
// A coin cycles green -> dark red -> orange -> green, a note green <-> dark
// red (a note read as orange turns green). When the machine refuses the
// orange state (error 39) the window says so, turns every orange box dark
// red and stays open; any other refusal closes it. When the states cannot
// be read, or fewer come back than there are denominations, the window
// shows why and closes without sending anything.
#include <QLabel>
#include <QPushButton>

#include <cstdint>
#include <string>
#include <vector>

#include "payment/windows/Controls.h"
#include "payment/windows/LumoWindow.h"

namespace tw {
class _TWarden;
}

namespace lumo {

class DadesGlobals;

class Inhibiciones : public LumoWindow {
 public:
  Inhibiciones();

  DadesGlobals* DG = nullptr;

  // The controls, for the tests that drive the window.
  Shape* Shape2;
  QLabel* ImgCoins;
  QLabel* ImgNotes;
  std::vector<Shape*> ShpInhibit;
  std::vector<QLabel*> LblCoin;
  QPushButton* cmdAceptar;
  QPushButton* cmdCancelar;

  // The state a box shows: 0 accept, 1 accept without paying, 2 inhibited.
  int stateShown(std::size_t k) const;

 protected:
  void loadAtFirstShow() override { Form_Load(); }
  void Form_Activate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Load();
  void paint(std::size_t k, int state);
  void LblCoin_Click(std::size_t k);
  void cmdAceptar_Click();

  tw::_TWarden* TW = nullptr;
  std::string readFailure_;  // why the states could not be shown
};

}  // namespace lumo
