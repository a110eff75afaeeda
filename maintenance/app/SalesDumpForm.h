#pragma once
// SalesDump's window: packs DatosEXP.mdb into the outbox under the name its
// command line gives, with one progress bar, and reports a failure.
#include <QLabel>

#include "maintenance/core/ProgramFolder.h"
#include "platform/forms/Window.h"
#include "platform/zipctl/ProgressBar.h"

namespace maintenance {

class SalesDumpForm : public platform::forms::Window {
 public:
  explicit SalesDumpForm(ProgramFolder folder);

  // The whole job (window load) for the archive name `commandLine`; the
  // program's exit status.
  int run(const std::string& commandLine);

  QLabel* Picture1;
  platform::zipctl::ProgressBar* MajorStatus;

 private:
  ProgramFolder folder_;
};

}  // namespace maintenance
