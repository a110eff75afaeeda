#pragma once
// How Imprime, InvoicePrint, ListPrint and cajon choose where a job goes:
// three independent tests in a fixed order (a port path, a serial port, a
// system printer), each carried out when it holds, so one job may reach a
// port and a system printer alike.
#include <functional>
#include <string>
#include <string_view>

#include "printchannel/CanalImpresora.h"
#include "printtools/core/Tool.h"

namespace printtools {

struct Outputs {
  // "LPT…" is a port path, "COM<n>" a serial port; port texts compare exactly.
  std::string portText;
  // Whether a port text beginning "\\" (a printer share) is a port path too.
  bool sharesArePorts = true;
  std::string serialSettings;
  bool systemPrinter = false;
  // None when 0 or less.
  int copies = 1;
};

// Opens each raw kind the port text names, runs `rawCopy` on it once per copy
// and closes it: every copy goes through one opening of the port. Then, when
// the system printer is chosen, runs `systemCopy` once per copy; it selects
// the printer itself and each copy is a print job of its own. The first
// failure stops the rest. When no output is chosen nothing is sent and a
// trace line says so: the run still ends normally.
bool printOnEachOutput(std::string_view tool, ToolHost& host, printchannel::CanalImpresora& canal,
                       const Outputs& outputs,
                       const std::function<bool(printchannel::TipoCanal, RunTimeError&)>& rawCopy,
                       const std::function<bool(RunTimeError&)>& systemCopy, RunTimeError& error);

}  // namespace printtools
