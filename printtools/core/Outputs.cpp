#include "printtools/core/Outputs.h"

namespace printtools {

using printchannel::TipoCanal;

namespace {

bool eachCopy(int copies, const std::function<bool(RunTimeError&)>& copy, RunTimeError& error) {
  for (int i = 1; i <= copies; ++i)
    if (!copy(error)) return false;
  return true;
}

}  // namespace

bool printOnEachOutput(std::string_view tool, ToolHost& host, printchannel::CanalImpresora& canal,
                       const Outputs& outputs, const std::function<bool(TipoCanal, RunTimeError&)>& rawCopy,
                       const std::function<bool(RunTimeError&)>& systemCopy, RunTimeError& error) {
  const auto raw = [&](TipoCanal tipo, RunTimeError& e) {
    return eachCopy(
               outputs.copies, [&](RunTimeError& copyError) { return rawCopy(tipo, copyError); }, e) &&
           canal.CerrarCanal(tipo, e);
  };
  const std::string& port = outputs.portText;
  const bool direct = startsWith(port, "LPT") || (outputs.sharesArePorts && startsWith(port, "\\\\"));
  const bool serial = startsWith(port, "COM");
  if (direct && !(canal.openDirectPort(port, error) && raw(TipoCanal::PuertoDirecto, error))) return false;
  if (serial && !(canal.openSerialPort(serialPortNumber(port), outputs.serialSettings, error) &&
                  raw(TipoCanal::PuertoSerie, error)))
    return false;
  if (outputs.systemPrinter && !eachCopy(outputs.copies, systemCopy, error)) return false;
  if (!direct && !serial && !outputs.systemPrinter)
    host.trace(std::string(tool) + ": el puerto \"" + port + "\" no es de ningún tipo: nada enviado");
  return true;
}

}  // namespace printtools
