#pragma once
// How Imprime, InvoicePrint, ListPrint and cajon choose where a job goes:
// three independent tests in a fixed order (a port path, a serial port, a
// system printer), each carried out when it holds, so one job may reach a
// port and a system printer alike. The tools differ only in the values they
// put in Outputs: their port text (the drawer's for cajon), whether a printer
// share counts as a port path, how many copies, and the font of the printer.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "printchannel/CanalImpresora.h"
#include "printtools/core/ParamImp.h"
#include "printtools/core/Tool.h"

namespace printtools {

// Every member has its default, so a tool names only the ones it sets.
struct Outputs {
  // "LPT…" is a port path, "COM<n>" a serial port; port texts compare exactly.
  std::string portText{};
  // Whether a port text beginning "\\" (a printer share) is a port path too.
  bool sharesArePorts = true;
  std::string serialSettings{};
  bool systemPrinter = false;
  int numImpre = 0;
  // Set on the system printer as soon as it is selected; none leaves the
  // printer's own, for a copy that picks its font from the printer's list.
  std::optional<std::string> fontName = std::nullopt;
  // None when 0 or less.
  int copies = 1;
};

// The ticket printer of ParamImpTicket, as Imprime and ListPrint print on it:
// its port text, serial settings, system printer and font, for one copy.
Outputs ticketPrinter(const ParamImpTicket& p);

// The port text that a port file (PuertoImpresora, PuertoCajon) of the
// program folder gives in place of the one of PARAMIMP.TMP: its first line,
// when the file is there; `portText` is left as it is otherwise.
bool readPortFile(const std::filesystem::path& folder, std::string_view name, std::string& portText,
                  RunTimeError& error);

// Opens each raw kind the port text names, runs `rawCopy` on it once per copy
// and closes it: every copy goes through one opening of the port. Then, when
// the system printer is chosen, once per copy selects it (with the font, when
// one is given), runs `systemCopy` and ends the document: each copy is a
// print job of its own, after the jobs of any pages that `systemCopy` ended
// itself. The first failure stops the rest. When no output is chosen nothing
// is sent and a trace line says so: the run still ends normally.
bool printOnEachOutput(std::string_view tool, ToolHost& host, printchannel::CanalImpresora& canal,
                       const Outputs& outputs,
                       const std::function<bool(printchannel::ChannelKind, RunTimeError&)>& rawCopy,
                       const std::function<bool(RunTimeError&)>& systemCopy, RunTimeError& error);

}  // namespace printtools
