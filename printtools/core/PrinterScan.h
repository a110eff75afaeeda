#pragma once
// PrinterScan: appends the installed printers, with their NumImpre (the
// position in the system printer list, from 0), to ListaImpresoras of
// DATImpres.MDB, and every font of each printer to ListaFuentes. It never
// reads or deletes the rows there. A printer that stops answering while its
// fonts are read (error 482) loses the rest of its fonts; the next printer
// keeps its number.
#include <filesystem>
#include <string>

#include "platform/errors/RunTimeError.h"

namespace printtools {

using platform::errors::RunTimeError;

inline constexpr const char* kPrinterScan = "PrinterScan";

// Every row is saved as soon as it is set, so the rows before a failure stay.
bool listPrinters(const std::filesystem::path& programFolder, RunTimeError& error);

// "Ha ocurrido un error nº <number> al generar lista de impresoras".
std::string printerScanMessage(const RunTimeError& error);

}  // namespace printtools
