#pragma once
// Printing a report: the print set-up dialog, then the log's path, an empty
// line and every line of the report, on the program's current printer.
#include <string>
#include <vector>

#include "platform/printing/Printer.h"

class QWidget;

namespace logscope {

// The print set-up dialog over `owner`, preset to the first installed
// printer whose device name contains `name` (ignoring case). On
// confirmation the chosen printer becomes current and true is returned; on
// cancel the printer that was current before stays current.
bool EscollirImpressora(QWidget* owner, platform::printing::Printer& printer, const std::string& name,
                        std::string& error);

// Puts the printer's coordinate 0 `left` to the right of the paper's left
// edge and `top` below its top edge (scale units), and the print position
// there.
bool FixaMarges(platform::printing::Printer& printer, double left, double top, platform::printing::RunTimeError& error);

struct PrintedReport {
  std::string path, pathFont;  // the path line and its font name
  std::vector<std::string> lines;
  std::string listFont;  // the font name of the list lines
};

// Asks for the printer and prints; false with the reason in `error` when
// the printer fails (a cancel returns false with `error` empty).
bool printReport(QWidget* owner, platform::printing::Printer& printer, const PrintedReport& report, std::string& error);

}  // namespace logscope
