/*
 * Finds the printers, their fonts and the device a document is drawn on, either in the folder the
 * environment variable names or through Qt. The variable is read anew on each lookup, so the
 * source is chosen per call. Only the Qt printer list is cached for the process, and it is fetched
 * on a separate thread so that the caller can stop waiting for it.
 */
#include "platform/printing/PrinterList.h"

#include <QFontDatabase>
#include <QPrinterInfo>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/printing/RecordingPrintDevice.h"
#include "platform/printing/SystemPrintDevice.h"

namespace platform::printing {

namespace fs = std::filesystem;
namespace errors = platform::errors;

namespace {

std::optional<fs::path> filePrinterFolder() {
  const char* folder = std::getenv(kFilePrintersVariable);
  if (!folder || !*folder) return std::nullopt;
  return fs::path(folder);
}

// A missing file reads as an empty list, which leaves defaultIndex at -1.
PrinterList readFilePrinters(const fs::path& folder) {
  PrinterList list;
  std::ifstream in(folder / "printers");
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) list.deviceNames.push_back(line);
  }
  if (!list.deviceNames.empty()) list.defaultIndex = 0;
  return list;
}

PrinterList enumerateSystemPrinters() {
  PrinterList list;
  const QString defaultName = QPrinterInfo::defaultPrinterName();
  for (const QString& name : QPrinterInfo::availablePrinterNames()) {
    if (name == defaultName) list.defaultIndex = int(list.deviceNames.size());
    list.deviceNames.push_back(name.toStdString());
  }
  return list;
}

// Both separators become underscores so that a share name stays one file in the folder:
// "\\caja\cocina" with ".txt" gives "__caja_cocina.txt".
std::string fileNameFor(std::string deviceName, const char* extension) {
  for (char& c : deviceName)
    if (c == '/' || c == '\\') c = '_';
  return deviceName + extension;
}

std::vector<std::string> systemFontFamilies() {
  std::vector<std::string> names;
  for (const QString& family : QFontDatabase::families()) names.push_back(family.toStdString());
  return names;
}

}  // namespace

bool enumerateWithin(std::function<PrinterList()> enumerate, std::chrono::milliseconds timeout, PrinterList& out) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<PrinterList> list;
  };
  // Owned by the caller and the detached thread together, since a thread that outlasts the
  // time-out still stores its list here after the caller has returned.
  auto shared = std::make_shared<Shared>();
  std::thread([shared, enumerate = std::move(enumerate)] {
    // Runs without the lock: wait_for must take the mutex again before it can return, so a hung
    // enumeration holding it would defeat the time-out.
    PrinterList list = enumerate();
    std::lock_guard lock(shared->mutex);
    shared->list = std::move(list);
    shared->done.notify_all();
  }).detach();
  std::unique_lock lock(shared->mutex);
  if (!shared->done.wait_for(lock, timeout, [&] { return shared->list.has_value(); })) return false;
  out = std::move(*shared->list);
  return true;
}

bool systemPrinters(PrinterList& out, RunTimeError& error, std::chrono::milliseconds timeout) {
  static std::mutex mutex;
  static std::optional<PrinterList> cached;
  std::lock_guard lock(mutex);
  if (const auto folder = filePrinterFolder()) {
    out = readFilePrinters(*folder);
    return true;
  }
  // A lookup that timed out leaves the cache empty, so the next call tries again.
  if (!cached) {
    PrinterList list;
    if (!enumerateWithin(enumerateSystemPrinters, timeout, list)) {
      error = platform::errors::runTimeError(errors::kPrinterError);
      error.description += " (la lista de impresoras no responde)";
      return false;
    }
    cached = std::move(list);
  }
  out = *cached;
  return true;
}

bool printerFonts(const std::string& deviceName, PrinterFonts& out, RunTimeError&) {
  out = {};
  const auto folder = filePrinterFolder();
  std::ifstream in;
  if (folder) in.open(*folder / fileNameFor(deviceName, ".fonts"));
  // A file that exists but is empty gives a printer without fonts, not the system's families.
  if (!in.is_open()) {
    out.names = systemFontFamilies();
    return true;
  }
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The marker is also stored as a name so that it takes up an index: "Courier", "!error",
    // "Arial" gives three names and failingIndex 1.
    if (line == "!error" && out.failingIndex < 0) out.failingIndex = int(out.names.size());
    out.names.push_back(line);
  }
  return true;
}

std::unique_ptr<PrintDevice> openPrintDevice(const std::string& deviceName) {
  if (const auto folder = filePrinterFolder())
    return std::make_unique<RecordingPrintDevice>(*folder / fileNameFor(deviceName, ".txt"), deviceName);
  return std::make_unique<SystemPrintDevice>(deviceName);
}

}  // namespace platform::printing
