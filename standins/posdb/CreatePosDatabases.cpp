// CreatePosDatabases <folder>: creates the empty databases of a point-of-sale
// folder for trying the kitchen, printing and maintenance programs by hand.
#include <QCoreApplication>

#include <iostream>

#include "standins/posdb/MaintenanceDatabases.h"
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
      !standins::posdb::createDatImpres(argv[1], error) || !standins::posdb::createEventLog(argv[1], error) ||
      !standins::posdb::createCopyRing(argv[1], 7, 0, "", error) ||
      !standins::posdb::createSalesDatabase(std::filesystem::path(argv[1]) / "DatosEXP.mdb", 0, error)) {
    std::cerr << "CreatePosDatabases: " << error.number << " " << error.description << "\n";
    return 1;
  }
  return 0;
}
