// KOTPRINT: prints the pending kitchen order lines, one ticket per
// preparation centre. The optional argument is the order number.
#include <QApplication>
#include <QStringList>

#include "kitchenprint/app/ProgramHost.h"
#include "kitchenprint/core/Kotprint.h"
#include "platform/forms/ProgramStart.h"

int main(int argc, char** argv) {
  platform::forms::prepareProgram();
  kitchenprint::chooseDisplayPlatform();
  QApplication app(argc, argv);
  app.setApplicationName(kitchenprint::kKotprintName);
  kitchenprint::ProgramHost host(kitchenprint::kKotprintName);
  return kitchenprint::runKotprint(app.arguments().mid(1).join(' ').toStdString(), host);
}
