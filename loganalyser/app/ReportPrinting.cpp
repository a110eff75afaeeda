/*
 * Lets the user pick a printer and prints a report on it line by line. printReport drives the
 * sequence: the dialog first, then the coordinate origin, then the text, so that the origin is
 * computed from the offsets of the printer actually chosen. The Printer object carries the state
 * between the steps, and the first failure ends the sequence with its description in the error
 * string.
 */
#include "loganalyser/app/ReportPrinting.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>

#include "platform/printing/PrintSetupDialog.h"

namespace logscope {

namespace {

std::string upperCase(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

// The index in `names` is passed on as the printer number, so the list must be in the printer's
// own numbering order. The first match wins; without a match the selection stays as it was and the
// result is still true.
bool selectPrinter(platform::printing::Printer& printer, const std::vector<std::string>& names,
                   const std::string& label, bool contains, platform::printing::RunTimeError& error) {
  for (size_t i = 0; i < names.size(); ++i) {
    const bool matches = contains ? upperCase(names[i]).find(upperCase(label)) != std::string::npos : names[i] == label;
    if (matches) return printer.selectByNumber(static_cast<int>(i), error);
  }
  return true;
}

}  // namespace

bool EscollirImpressora(QWidget* owner, platform::printing::Printer& printer, const std::string& name,
                        std::string& error) {
  platform::printing::RunTimeError rte;
  platform::printing::PrinterList list;
  std::string previous;
  if (!platform::printing::systemPrinters(list, rte) || !printer.deviceName(previous, rte)) {
    error = rte.description;
    return false;
  }
  if (!name.empty() && !selectPrinter(printer, list.deviceNames, name, true, rte)) {
    error = rte.description;
    return false;
  }
  platform::printing::PrintSetup setup;
  // Read back after the preselection, so the dialog starts on the printer really selected even
  // when no name matched.
  printer.deviceName(setup.deviceName, rte);
  if (!platform::printing::showPrintSetup(owner, list.deviceNames, setup)) {
    selectPrinter(printer, list.deviceNames, previous, false, rte);
    return false;
  }
  // Repaints the owner and handles waiting events before printing keeps this thread busy.
  if (owner) owner->repaint();
  QCoreApplication::processEvents();
  std::string actual;
  printer.deviceName(actual, rte);
  if (setup.deviceName != actual && !selectPrinter(printer, list.deviceNames, setup.deviceName, false, rte)) {
    error = rte.description;
    return false;
  }
  return true;
}

bool FixaMarges(platform::printing::Printer& printer, double left, double top,
                platform::printing::RunTimeError& error) {
  double offsetLeft = 0, offsetTop = 0;
  if (!printer.physicalOffsets(offsetLeft, offsetTop, error)) return false;
  // With an offset of 240 and a `left` of 1 the origin becomes 239.
  printer.setOrigin(offsetLeft - left, offsetTop - top);
  printer.setCurrentX(0);
  printer.setCurrentY(0);
  return true;
}

bool printReport(QWidget* owner, platform::printing::Printer& printer, const PrintedReport& report,
                 std::string& error) {
  std::string label;
  platform::printing::RunTimeError rte;
  printer.deviceName(label, rte);
  if (!EscollirImpressora(owner, printer, label, error)) return false;
  // One twip in from the paper's edge, whatever the printer's own margins.
  if (!FixaMarges(printer, 1, 0, rte)) {
    error = rte.description;
    return false;
  }
  printer.setCurrentX(1);
  printer.setCurrentY(1);
  printer.setFontName(report.pathFont);
  bool ok = printer.printLine(report.path, rte) && printer.printLine("", rte);
  printer.setFontName(report.listFont);
  for (size_t i = 0; ok && i < report.lines.size(); ++i) ok = printer.printLine(report.lines[i], rte);
  // endDoc stands first in the condition so that the document is closed even after a failed line.
  ok = printer.endDoc(rte) && ok;
  if (!ok) error = rte.description;
  return ok;
}

}  // namespace logscope
