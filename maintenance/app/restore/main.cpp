// RESTORE: puts a backup made by BACKUP back in place, after a warning.
#include <QApplication>

#include "maintenance/app/ProgramStart.h"
#include "maintenance/app/RestoreForms.h"
#include "platform/forms/ProgramStart.h"

int main(int argc, char** argv) {
  platform::forms::prepareProgram();
  QApplication app(argc, argv);
  const auto folder = maintenance::startProgram("RESTORE");
  if (!folder) return 1;
  {
    maintenance::RestoreWarningForm warning;
    warning.showModal();
    if (!warning.proceed) return 0;
  }
  maintenance::RestoreForm form(*folder);
  form.loadWindow();
  form.showModal();
  return 0;
}
