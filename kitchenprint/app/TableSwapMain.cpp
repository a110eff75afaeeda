// TableSwap: announces a change of table to the preparation centres.
#include <QApplication>

#include "kitchenprint/core/TableSwap.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setApplicationName(kitchenprint::kNombreTableSwap);
  return kitchenprint::ejecutarTableSwap();
}
