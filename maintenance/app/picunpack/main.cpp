// PicUnpack: the picture and outbox folders, and the two archives of source
// pictures unpacked into theirs.
#include <QApplication>

#include "maintenance/app/PicUnpackForms.h"
#include "maintenance/app/ProgramStart.h"
#include "platform/forms/ProgramStart.h"

int main(int argc, char** argv) {
  platform::forms::prepareProgram();
  QApplication app(argc, argv);
  const auto folder = maintenance::startProgram("PicUnpack");
  if (!folder) return 1;
  maintenance::PicUnpackForm form(*folder);
  return form.run();
}
