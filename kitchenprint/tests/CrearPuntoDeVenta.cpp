// CrearPuntoDeVenta <folder>: creates the two empty databases of a
// point-of-sale folder for trying KOTPRINT and TableSwap by hand.
#include <QCoreApplication>

#include <iostream>

#include "kitchenprint/tests/EsquemaPuntoDeVenta.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::cerr << "uso: CrearPuntoDeVenta <carpeta>\n";
    return 2;
  }
  platform::errors::RunTimeError error;
  if (!kitchenprint::testing::crearBasesDeDatos(argv[1], error)) {
    std::cerr << "CrearPuntoDeVenta: " << error.number << " " << error.description << "\n";
    return 1;
  }
  return 0;
}
