// CreatePosDatabases <folder>: creates the empty databases of a point-of-sale
// folder for trying the kitchen and printing programs by hand.
#include <QCoreApplication>

#include <iostream>

#include "standins/posdb/PosSchema.h"
#include "standins/posdb/PrintingSchema.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::cerr << "usage: CreatePosDatabases <folder>\n";
    return 2;
  }
  platform::errors::RunTimeError error;
  if (!standins::posdb::createPosDatabases(argv[1], error) || !standins::posdb::createDatImprefac(argv[1], error) ||
      !standins::posdb::createDatImpres(argv[1], error)) {
    std::cerr << "CreatePosDatabases: " << error.number << " " << error.description << "\n";
    return 1;
  }
  return 0;
}
