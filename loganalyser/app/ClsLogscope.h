#pragma once
// The analyser's windows, one per log path in opening order, and the
// program-wide analysis mode.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "loganalyser/app/ProgramHost.h"
#include "platform/printing/Printer.h"

namespace logscope {

class FrmLogscope;

class ClsLogscope {
 public:
  // Reads `LogMaster`: the full mode exactly when it is "S".
  ClsLogscope();
  ~ClsLogscope();

  // Shows the window of `path` (created when there is none yet) and
  // analyses the file again.
  void ShowLogscope(const std::string& path);

  bool ModoPro = false;
  // Entries are never removed; a closed window is shown again when its path
  // is requested again.
  std::vector<std::pair<std::string, std::unique_ptr<FrmLogscope>>> Ventanas;

  AnalysisHost& host() { return host_; }
  platform::printing::Printer& printer() { return printer_; }

 private:
  ProgramHost host_{ModoPro};
  platform::printing::Printer printer_;
};

}  // namespace logscope
