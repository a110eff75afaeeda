/*
 * Builds the parameter files and texts the tools read, and runs a tool as a process. at() places a
 * value at its column, the two paramImp functions line such values up in the order of their
 * layout, and crlf() joins them into the bytes of the file. The order of the lines is the format,
 * since a tool finds a value by line and column and not by its label.
 */
#include "printtools/tests/ToolFiles.h"

#include <QProcess>

#include <cstdlib>

namespace printtools::testing {

std::string crlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

std::string lf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

std::string at(size_t column, const std::string& value) {
  // Columns count from 1: for column 8 the label becomes "Valor..", seven characters, and the
  // value follows. Column 0 must not be passed, as column - 1 would wrap round.
  std::string label = "Valor";
  label.resize(column - 1, '.');
  return label + value;
}

std::string paramImpTicket(const TicketParams& p) {
  std::vector<std::string> lines = {
      at(8, p.port), at(8, p.copies), at(9, p.feeds), at(7, p.drawerInUse), at(7, p.cut),
  };
  for (const auto& c : p.drawerOnly) lines.push_back(at(11, c));
  for (const auto& c : p.cutCodes) lines.push_back(at(8, c));
  lines.push_back(at(12, p.serial));
  lines.push_back(at(15, p.direct));
  lines.push_back(at(17, p.numImpre));
  lines.push_back(at(8, p.font));
  lines.push_back(at(20, p.drawerThroughSystem));
  lines.push_back(at(13, p.drawerPort));
  lines.push_back(at(17, p.drawerSerial));
  lines.push_back(at(22, p.drawerNumImpre));
  lines.push_back(at(11, p.drawerWithTicket));
  lines.push_back(at(13, p.delay));
  for (const auto& c : p.drawerCodes) lines.push_back(at(10, c));
  lines.push_back("Negrita " + p.bold);
  lines.push_back(at(14, p.size));
  // Replacing comes before the cut to lineCount, so an index must be below 32, the number of lines
  // built above.
  for (const auto& [index, line] : p.replaced) lines[index] = line;
  lines.resize(p.lineCount);
  return crlf(lines);
}

std::string paramImpFactura(const InvoiceParams& p) {
  std::vector<std::string> lines = {at(8, p.port), at(8, p.copies), at(9, "1")};
  for (int i = 4; i <= 9; ++i) lines.push_back("Libre");
  for (const auto& c : p.pageStart) lines.push_back(at(7, c));
  lines.push_back(at(12, p.serial));
  lines.push_back("Libre");
  lines.push_back("Libre");
  lines.push_back(at(15, p.direct));
  lines.push_back(at(17, p.numImpre));
  lines.push_back(at(8, p.font));
  lines.push_back(at(8, p.size));
  return crlf(lines);
}

ProgramResult runProgram(const std::string& name) {
  QProcess p;
  p.setProgram(QString(std::getenv("TW_BIN_DIR")) + "/" + QString::fromStdString(name));
  p.start();
  // Also false when the program could not be started, so -2 covers that as well as a run past 30
  // seconds.
  if (!p.waitForFinished(30000)) {
    p.kill();
    p.waitForFinished();
    return {-2, "did not end"};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -3, p.readAllStandardError().toStdString()};
}

}  // namespace printtools::testing
