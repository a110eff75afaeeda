// Imprime: started by the point-of-sale program without a command line.
#include <QApplication>

#include "platform/forms/ProgramStart.h"
#include "printtools/app/PlatformHost.h"
#include "printtools/core/Imprime.h"

int main(int argc, char** argv) {
  platform::forms::prepareProgram();
  QApplication app(argc, argv);
  app.setApplicationName("Imprime");
  printtools::PlatformHost host;
  return printtools::runImprime(host);
}
