#pragma once
// The bezel notice: "¡BILLETE PENDIENTE DE SER RETIRADO!" over a picture of
// the bezel, one shared window. A payment screen sets BezelObert, shows it
// modally from its NoteHeldInBezel handler and clears the flag when the show
// returns; the show ends when the notice is unloaded: by the note-taken
// event (unloadShared, which may be called from a handler nested in the
// notice's own show), by TancaFinestres, or by itself 40 s after it was
// loaded. Each showing loads it again and restarts the 40 s.
#include <QLabel>
#include <QTimer>

#include "payment/windows/LumoWindow.h"
#include "payment/windows/WinUtils.h"

namespace lumo {

class DadesGlobals;

class FrmBezel : public LumoWindow {
 public:
  static FrmBezel& Shared();
  // Loads the notice for the model and shows it modally until it is unloaded.
  static void showShared(DadesGlobals& DG);
  // Unloads the shared notice; nothing when it is not loaded.
  static void unloadShared();

  FrmBezel();

  DadesGlobals* DG = nullptr;
  QLabel* lblNiveles0;
  QLabel* ImgBezel;
  QTimer* timeout;

  static int timeoutMs;  // 40000; tests shorten it

 protected:
  void unloadEvent() override;

 private:
  void Form_Load();
  WinUtils utils_;
};

}  // namespace lumo
