// NightSave: the day's copy of the backup set into the ring of archives in
// the point-of-sale folder; unattended.
#include <QApplication>

#include "maintenance/app/NightSaveForm.h"
#include "maintenance/app/ProgramStart.h"
#include "platform/forms/ProgramStart.h"

int main(int argc, char** argv) {
  platform::forms::prepareProgram();
  QApplication app(argc, argv);
  const auto folder = maintenance::startProgram("NightSave", true);
  if (!folder) return 1;
  maintenance::NightSaveForm form(*folder);
  return form.run();
}
