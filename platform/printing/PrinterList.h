#pragma once
// The system printer list, in the order the platform enumerates the installed
// printers; a printer's position in it, from 0, is its NumImpre. A hung print
// server can block the enumeration, so it is looked up only when a program
// needs it, once per process, with a time-out.
//
// File printers: when $TW_FILE_PRINTERS names a folder, the list is the lines
// of its file `printers` (device names in enumeration order, the first is the
// default printer) and each document is recorded in `<device name>.txt` in
// that folder (see RecordingPrintDevice.h). Tests and demos print that way.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors/RunTimeError.h"

namespace platform::printing {

using platform::errors::RunTimeError;

inline constexpr const char* kFilePrintersVariable = "TW_FILE_PRINTERS";
inline constexpr std::chrono::milliseconds kListTimeout{10000};

struct PrinterList {
  std::vector<std::string> deviceNames;
  int defaultIndex = -1;  // -1: no default printer
};

// The list, looked up on the first call (error 482 when the time-out passes).
bool systemPrinters(PrinterList& out, RunTimeError& error, std::chrono::milliseconds timeout = kListTimeout);

// Runs `enumerate` on a thread of its own and waits for it at most
// `timeout`; a print server that never answers keeps only that thread waiting.
bool enumerateWithin(std::function<PrinterList()> enumerate, std::chrono::milliseconds timeout, PrinterList& out);

// The fonts a printer offers, in its own order, by index from 0. Print servers
// report no fonts, so a system printer offers the system's font families. A
// file printer offers the lines of `<device name>.fonts` in the folder (the
// system's families when there is no such file); a line "!error" stands for a
// printer that stops answering there: its name cannot be read (error 482).
struct PrinterFonts {
  std::vector<std::string> names;
  int failingIndex = -1;  // -1: every name can be read
};
bool printerFonts(const std::string& deviceName, PrinterFonts& out, RunTimeError& error);

class PrintDevice;
// A new document on the named printer of the list.
std::unique_ptr<PrintDevice> openPrintDevice(const std::string& deviceName);

}  // namespace platform::printing
