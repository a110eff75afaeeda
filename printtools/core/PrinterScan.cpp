/*
 * Fills two tables in two passes over a single printer list. The first pass writes a row for each
 * printer, the second asks each printer for its fonts and writes those. The list is taken once, so
 * the index used as `NumImpre` means the same printer in both tables. Database failures go
 * straight to `error`, while printer failures are held apart until it is known whether they stop
 * the run.
 */
#include "printtools/core/PrinterScan.h"

#include "platform/jet/Database.h"
#include "platform/printing/Printer.h"
#include "platform/winpath/WinPath.h"

namespace printtools {

namespace {

using platform::jet::Recordset;
using platform::jet::Value;

// The chain stops at the first step that fails, so `update` is reached only when both fields have
// been set.
bool appendRow(Recordset& rs, int numImpre, const char* column, const std::string& name, RunTimeError& error) {
  return rs.addNew(error) && rs.setField("NumImpre", Value(numImpre), error) &&
         rs.setField(column, Value(name), error) && rs.update(error);
}

}  // namespace

bool listPrinters(const std::filesystem::path& programFolder, RunTimeError& error) {
  auto db = platform::jet::DBEngine::openDatabase(platform::winpath::inFolder(programFolder, "DATImpres.MDB"), error);
  if (!db) return false;
  auto printers = db->openRecordset("SELECT * FROM ListaImpresoras", error);
  if (!printers) return false;
  platform::printing::PrinterList list;
  if (!platform::printing::systemPrinters(list, error)) return false;
  for (size_t n = 0; n < list.deviceNames.size(); ++n)
    if (!appendRow(*printers, int(n), "NomImpre", list.deviceNames[n], error)) return false;

  auto fonts = db->openRecordset("SELECT * FROM ListaFuentes", error);
  if (!fonts) return false;
  platform::printing::Printer printer;
  for (size_t n = 0; n < list.deviceNames.size(); ++n) {
    // Fresh for each printer, so a failure that is tolerated neither reaches the caller's `error`
    // nor affects the test for the next printer.
    RunTimeError printerError;
    int count = 0;
    bool answered = printer.selectByNumber(int(n), printerError) && printer.fontCount(count, printerError);
    for (int i = 0; answered && i < count; ++i) {
      std::string name;
      // A false result ends the loop through `answered`; fonts already appended for this printer
      // remain.
      answered = printer.fontName(i, name, printerError);
      if (answered && !appendRow(*fonts, int(n), "NomFuente", name, error)) return false;
    }
    // A printer that does not answer keeps its row and loses the rest of its
    // fonts; any other failure stops the job.
    if (!answered && printerError.number != platform::errors::kPrinterError) {
      error = printerError;
      return false;
    }
  }
  return true;
}

std::string printerScanMessage(const RunTimeError& error) {
  return "Ha ocurrido un error nº " + std::to_string(error.number) + " al generar lista de impresoras";
}

}  // namespace printtools
