#pragma once
// RESTORE's two windows: the warning that comes first, and the window that
// puts a backup from the drive in the box back in place of the current
// point-of-sale data.
#include <QLabel>
#include <QPushButton>

#include "maintenance/app/DriveArchiveForm.h"
#include "platform/errors/RunTimeError.h"

namespace maintenance {

// Form2: "Sí" goes on (`proceed`), "No" ends the program; both hide it.
class RestoreWarningForm : public platform::forms::Window {
  Q_OBJECT

 public:
  RestoreWarningForm();

  QLabel* Picture1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QPushButton* Command1;
  QPushButton* Command2;
  bool proceed = false;
};

// Form1. The backup is extracted into a staging folder beside the program
// folder and moved into place only when the whole extraction succeeded.
class RestoreForm : public DriveArchiveForm {
  Q_OBJECT

 public:
  explicit RestoreForm(ProgramFolder folder);

 protected:
  void run() override;

 private:
  // The unzip control's result; a temp folder that took no more fills
  // `tempFolderFailure`, naming the folder; `why` gets what the control says
  // of another failure.
  int extract(const std::filesystem::path& staging, platform::errors::RunTimeError& tempFolderFailure,
              std::string& why);
};

}  // namespace maintenance
