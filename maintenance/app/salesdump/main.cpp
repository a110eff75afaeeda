// SalesDump <name>: DatosEXP.mdb zipped into Bandeja_Salida as <name>.
#include <QApplication>

#include "maintenance/app/ProgramStart.h"
#include "maintenance/app/SalesDumpForm.h"
#include "platform/forms/ProgramStart.h"

int main(int argc, char** argv) {
  platform::forms::prepareProgram();
  QApplication app(argc, argv);
  const auto folder = maintenance::startProgram("SalesDump");
  // The folder is tested before it is dereferenced: without one the exit code is 1 and no form is
  // built, otherwise run's result is returned.
  if (!folder) return 1;
  maintenance::SalesDumpForm form(*folder);
  return form.run(maintenance::commandLine(argc, argv));
}
