#pragma once
// The parameters window: ten operating parameters of the machine and the
// library's inactivity time limit, edited on a touch screen with an
// on-screen keypad (BotonQLGrafico keys typing into the focused field
// through SendKeysInput; Enter moves to the next field).
//
// Accepting checks every field (a number; bytes 0..255, amounts and times
// within 32 bits — a message names the field, which gets the focus), then
// writes only the fields the operator changed and refreshes the low levels.
// Errno and ErrDes report the first write the machine refused, else the
// machine's state after the refresh. Cancel writes nothing and succeeds.
// The opener sets DG and Mu, shows it modally (it hides itself) and reads
// Errno, ErrDes and Correcte.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "payment/windows/LumoWindow.h"

namespace keybutton {
class BotonQLGrafico;
}

namespace lumo {

class DadesGlobals;
class MultiLanPar;

class Parametros : public LumoWindow {
 public:
  Parametros();

  DadesGlobals* DG = nullptr;
  std::int16_t Errno = 0;
  std::string ErrDes;
  bool Correcte = false;
  std::shared_ptr<MultiLanPar> Mu;

  // Fills the fields from the machine's properties (set DG and Mu first).
  void Form_Load();

  std::array<QLineEdit*, 11> txt;
  std::array<keybutton::BotonQLGrafico*, 10> Bot;
  keybutton::BotonQLGrafico *cmdAnt, *cmdPos, *cmdSupr;
  QPushButton *cmdAceptar, *cmdCancelar;
  QLabel *lblHeader, *lblInfo;
  QLabel *ImgLogo, *ImgNotes, *ImgNotes2, *ImgCoins;

 protected:
  void Form_Activate() override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void accept();
  void cancel();
  void gotFocus(int field);

  std::array<std::string, 11> shown_;  // the texts as loaded
  bool activated_ = false;
  bool accepting_ = false;
};

}  // namespace lumo
