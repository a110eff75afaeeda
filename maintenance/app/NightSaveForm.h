#pragma once
// NightSave's window: picks today's slot of the copy ring in SEGURIDAD.MDB,
// zips the backup set into that slot's archive in the program folder with
// two progress bars, and moves the ring on once the archive is written. It
// asks nothing: errors go to the debug output and standard error.
#include <QLabel>

#include "maintenance/core/ProgramFolder.h"
#include "platform/forms/Window.h"
#include "platform/zipctl/ProgressBar.h"

namespace maintenance {

class NightSaveForm : public platform::forms::Window {
  Q_OBJECT

 public:
  explicit NightSaveForm(ProgramFolder folder);

  // The whole job (window load); the program's exit status.
  int run();

  QLabel* Image1;
  platform::zipctl::ProgressBar* MajorStatus;
  platform::zipctl::ProgressBar* MinorStatus;

 private:
  ProgramFolder folder_;
};

}  // namespace maintenance
