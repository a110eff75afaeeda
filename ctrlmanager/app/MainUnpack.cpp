// The Unpack panel: chosen packed logs split beside themselves.
#include <QCheckBox>
#include <QPushButton>

#include "ctrlmanager/app/FileDialogs.h"
#include "ctrlmanager/app/Main.h"
#include "ctrlmanager/core/UnpackJob.h"
#include "platform/forms/MessageBox.h"

namespace ctrlmanager {

using namespace platform::forms;

// Everything runs in this one call, so the button is disabled and repainted before the dialog and
// the splitting hold up the event loop.
void Main::cmdUnpack_Click() {
  cmdUnpack->setEnabled(false);
  cmdUnpack->repaint();
  SetupFileDialog("A", this, "Save Log file", "Log Files|LOG*.log", "", "", false, true);
  const auto paths = chosenPaths(ShowFileDialog("A"));
  if (paths.empty()) {
    msgBox(nothingUnpackedReport(), vbInformation);
  } else {
    // One job takes all the paths, so a single report covers every chosen file.
    UnpackJob job(chkLow->isChecked());
    for (const auto& path : paths) job.UnpackLogFile(path);
    msgBox(job.report(), vbInformation);
  }
  cmdUnpack->setEnabled(true);
}

}  // namespace ctrlmanager
