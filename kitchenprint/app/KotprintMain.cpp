// KOTPRINT: prints the pending kitchen order lines, one ticket per
// preparation centre. The optional argument is the order number.
#include <QApplication>
#include <QStringList>

#include "kitchenprint/core/Kotprint.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(kitchenprint::kNombreKotprint);
  const QStringList arguments = app.arguments().mid(1);
  return kitchenprint::ejecutarKotprint(arguments.join(' ').toStdString());
}
