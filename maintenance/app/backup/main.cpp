// BACKUP: copies the point-of-sale data and the button pictures to COPIA.ZIP
// on a removable drive.
#include <QApplication>

#include "maintenance/app/BackupForm.h"
#include "maintenance/app/ProgramStart.h"
#include "platform/forms/ProgramStart.h"

int main(int argc, char** argv) {
  platform::forms::prepareProgram();
  QApplication app(argc, argv);
  const auto folder = maintenance::startProgram("BACKUP");
  if (!folder) return 1;
  maintenance::BackupForm form(*folder);
  form.loadWindow();
  form.showModal();
  return 0;
}
