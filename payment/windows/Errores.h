#pragma once
// The error window: shows a machine error's code and description and, for
// the codes 5, 7, 8, 9, 10, 25, 30, 49 and 55, walks the operator through a
// guided recovery in numbered message boxes, ending with a reset of the
// machine, with the machine's own state after the operator power-cycled the
// device, or with the advice to call the technical service. Device_Available
// says whether the machine can be used again. Other codes leave the window
// open with "Cerrar" (3, 6, 11, 21, 22, 47, 48 and 60 leave the device
// unavailable).
//
// The opener sets DG (before the show), IntCode and IntDescription, shows
// it modally (the show ends when the window unloads) and reads Correcte,
// Errno, ErrDes and Device_Available.
#include <QLabel>
#include <QPushButton>

#include <array>
#include <cstdint>
#include <string>

#include "payment/windows/LumoWindow.h"

namespace tw {
class _TWarden;
}

namespace lumo {

class DadesGlobals;

class Errores : public LumoWindow {
 public:
  Errores();

  DadesGlobals* DG = nullptr;
  std::int32_t IntCode = 0;
  std::string IntDescription;
  bool Device_Available = false;
  std::int16_t Errno = 0;
  std::string ErrDes;
  bool Correcte = false;

  std::array<QLabel*, 4> Lbl;
  QPushButton* cmdCerrar;

  // Loads the window for the model and the error set before.
  void Form_Load();

  static bool isGuided(std::int32_t code);
  static bool DispositiuDisponible(std::int32_t code);

 protected:
  void Form_Activate() override;

 private:
  void RecuperacioGuiada();
  void ReiniciaMaquina();
  void ResultatMaquina();
  void callTechnician();
  void code5();
  void code7();
  void codes8to10();
  void code49();

  tw::_TWarden* TW = nullptr;
  bool activated_ = false;
};

}  // namespace lumo
