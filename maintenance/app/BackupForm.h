#pragma once
// BACKUP's window: copies the backup set to COPIA.ZIP on the drive typed in
// the box, spread over as many disks as it needs, and logs the copy.
#include "maintenance/app/DriveArchiveForm.h"

namespace maintenance {

class BackupForm : public DriveArchiveForm {
  Q_OBJECT

 public:
  explicit BackupForm(ProgramFolder folder);

 protected:
  void run() override;
};

}  // namespace maintenance
