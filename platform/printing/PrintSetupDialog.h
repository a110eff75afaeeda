#pragma once
// The print set-up dialog: a modal dialog preset to a printer of the list
// that returns the printer the user chose with its settings, or a cancel.
// Headless runs answer it from a script: an answerer, when installed, is
// asked instead of showing the dialog.
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace platform::printing {

struct PrintSetup {
  std::string deviceName;
  int copies = 1;
  bool landscape = false;
};

// Shows the dialog over `owner` (disabled while it is up) with the printers
// of `printers`, preset to `setup`. True, with `setup` holding the choice,
// when the user confirmed it.
bool showPrintSetup(QWidget* owner, const std::vector<std::string>& printers, PrintSetup& setup);

using PrintSetupAnswerer = std::function<bool(const std::vector<std::string>& printers, PrintSetup& setup)>;
// Installs the answerer; an empty function shows the real dialog again.
// Returns the previous one so a test can restore it.
PrintSetupAnswerer setPrintSetupAnswerer(PrintSetupAnswerer answerer);

}  // namespace platform::printing
