// TableSwap: announces a change of table to the preparation centres.
#include <QApplication>

#include "kitchenprint/app/ProgramHost.h"
#include "kitchenprint/core/TableSwap.h"
#include "platform/forms/ProgramStart.h"

int main(int argc, char** argv) {
  platform::forms::prepareProgram();
  kitchenprint::chooseDisplayPlatform();
  QApplication app(argc, argv);
  app.setApplicationName(kitchenprint::kTableSwapName);
  kitchenprint::ProgramHost host(kitchenprint::kTableSwapName);
  return kitchenprint::runTableSwap(host);
}
