// PrinterScan: started by the point-of-sale program without a command line.
// A run without errors shows no window.
#include <QApplication>

#include "platform/forms/MessageBox.h"
#include "platform/forms/ProgramStart.h"
#include "platform/winpath/WinPath.h"
#include "printtools/app/PreparingWindow.h"
#include "printtools/core/PrinterScan.h"

int main(int argc, char** argv) {
  platform::forms::prepareProgram(printtools::kPrinterScan, platform::forms::Display::Optional);
  QApplication app(argc, argv);
  app.setApplicationName(printtools::kPrinterScan);
  platform::errors::RunTimeError error;
  if (printtools::listPrinters(platform::winpath::programFolder(), error)) return 0;
  platform::forms::msgBox(printtools::printerScanMessage(error), platform::forms::vbOKOnly, printtools::kPrinterScan);
  if (platform::forms::nobodySeesTheWindows()) return 1;  // nobody would close it
  printtools::PreparingWindow window;
  window.showModal();  // until the user closes it
  return 1;
}
