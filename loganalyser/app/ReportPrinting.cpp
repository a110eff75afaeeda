#include "loganalyser/app/ReportPrinting.h"

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>

#include "platform/printing/PrintSetupDialog.h"

namespace logscope {

namespace {

std::string majuscules(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

bool selecciona(platform::printing::Printer& printer, const std::vector<std::string>& noms, const std::string& nom,
                bool conte, platform::printing::RunTimeError& error) {
  for (size_t i = 0; i < noms.size(); ++i) {
    const bool coincideix = conte ? majuscules(noms[i]).find(majuscules(nom)) != std::string::npos : noms[i] == nom;
    if (coincideix) return printer.selectByNumber(static_cast<int>(i), error);
  }
  return true;
}

}  // namespace

bool EscollirImpressora(QWidget* owner, platform::printing::Printer& printer, const std::string& name,
                        std::string& error) {
  platform::printing::RunTimeError rte;
  platform::printing::PrinterList list;
  std::string abans;
  if (!platform::printing::systemPrinters(list, rte) || !printer.deviceName(abans, rte)) {
    error = rte.description;
    return false;
  }
  if (!name.empty() && !selecciona(printer, list.deviceNames, name, true, rte)) {
    error = rte.description;
    return false;
  }
  platform::printing::PrintSetup setup;
  printer.deviceName(setup.deviceName, rte);
  if (!platform::printing::showPrintSetup(owner, list.deviceNames, setup)) {
    selecciona(printer, list.deviceNames, abans, false, rte);
    return false;
  }
  if (owner) owner->repaint();
  QCoreApplication::processEvents();
  std::string actual;
  printer.deviceName(actual, rte);
  if (setup.deviceName != actual && !selecciona(printer, list.deviceNames, setup.deviceName, false, rte)) {
    error = rte.description;
    return false;
  }
  return true;
}

bool ImprimeixInforme(QWidget* owner, platform::printing::Printer& printer, const Informe& informe,
                      std::string& error) {
  std::string nom;
  platform::printing::RunTimeError rte;
  printer.deviceName(nom, rte);
  if (!EscollirImpressora(owner, printer, nom, error)) return false;
  printer.setCurrentX(1);
  printer.setCurrentY(1);
  printer.setFontName(informe.fontCami);
  bool ok = printer.printLine(informe.cami, rte) && printer.printLine("", rte);
  printer.setFontName(informe.fontLlista);
  for (size_t i = 0; ok && i < informe.linies.size(); ++i) ok = printer.printLine(informe.linies[i], rte);
  ok = printer.endDoc(rte) && ok;
  if (!ok) error = rte.description;
  return ok;
}

}  // namespace logscope
