/*
 * Turns printing parameters into a choice of outputs and then drives the channel through it. The
 * tool's callbacks write the content, while opening, repeating and closing are done here. A port
 * file has to be read before the outputs are built, because `ticketPrinter` copies the port text
 * as it stands then. Errors travel through the one `error` argument, filled by the step that
 * failed.
 */
#include "printtools/core/Outputs.h"

#include <vector>

#include "platform/codepage/Cp1252.h"
#include "printtools/core/TextFile.h"

namespace printtools {

using printchannel::ChannelKind;

namespace {

// A text shorter than the prefix gives a shorter `substr`, so it compares unequal without a length
// test.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The number of the fourth character alone (COM12 is port 1), 0 when that is
// no digit, which the serial control refuses.
int serialPortNumber(std::string_view portText) {
  if (portText.size() < 4 || portText[3] < '0' || portText[3] > '9') return 0;
  return portText[3] - '0';
}

// With 0 or fewer copies the loop does not run and the result is still true. A raw port is then
// opened and closed with nothing written by the callback, and the system printer is not even
// selected.
bool eachCopy(int copies, const std::function<bool(RunTimeError&)>& copy, RunTimeError& error) {
  for (int i = 1; i <= copies; ++i)
    if (!copy(error)) return false;
  return true;
}

}  // namespace

Outputs ticketPrinter(const ParamImpTicket& p) {
  return {.portText = p.portText,
          .serialSettings = p.serialSettings,
          .systemPrinter = p.systemPrinter,
          .numImpre = p.numImpre,
          .fontName = p.fontName};
}

bool readPortFile(const std::filesystem::path& folder, std::string_view name, std::string& portText,
                  RunTimeError& error) {
  std::filesystem::path file;
  if (!findFile(folder, name, file)) return true;
  std::vector<std::string> lines;
  if (!readSomeLines(file, lines, error)) return false;
  // `front` needs at least one line, which `readSomeLines` guarantees by failing on a file that
  // has none.
  portText = platform::cp1252::toUtf8(lines.front());
  return true;
}

bool printOnEachOutput(std::string_view tool, ToolHost& host, printchannel::CanalImpresora& canal,
                       const Outputs& outputs, const std::function<bool(ChannelKind, RunTimeError&)>& rawCopy,
                       const std::function<bool(RunTimeError&)>& systemCopy, RunTimeError& error) {
  const auto raw = [&](ChannelKind tipo, RunTimeError& e) {
    return eachCopy(
               outputs.copies, [&](RunTimeError& copyError) { return rawCopy(tipo, copyError); }, e) &&
           canal.CerrarCanal(tipo, e);
  };
  const auto system = [&](RunTimeError& e) {
    const bool selected = outputs.fontName ? canal.openPrinterByNumber(outputs.numImpre, *outputs.fontName, e)
                                           : canal.printer().selectByNumber(outputs.numImpre, e);
    return selected && systemCopy(e) && canal.CerrarCanal(ChannelKind::ImpresoraSistema, e);
  };
  const std::string& port = outputs.portText;
  // No text can begin with both "LPT" or "\\" and "COM", so at most one of the two raw branches
  // runs. The system printer does not depend on either.
  const bool direct = startsWith(port, "LPT") || (outputs.sharesArePorts && startsWith(port, "\\\\"));
  const bool serial = startsWith(port, "COM");
  if (direct && !(canal.openDirectPort(port, error) && raw(ChannelKind::PuertoDirecto, error))) return false;
  if (serial && !(canal.openSerialPort(serialPortNumber(port), outputs.serialSettings, error) &&
                  raw(ChannelKind::PuertoSerie, error)))
    return false;
  if (outputs.systemPrinter && !eachCopy(outputs.copies, system, error)) return false;
  if (!direct && !serial && !outputs.systemPrinter)
    host.trace(std::string(tool) + ": el puerto \"" + port + "\" no es de ningún tipo: nada enviado");
  return true;
}

}  // namespace printtools
