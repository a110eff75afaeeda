/*
 * Reads the ticket parameters and the port file, then hands printOnEachOutput two callbacks: one
 * sends the drawer sequence on a raw kind, the other goes through the system printer's driver.
 * Drawer keeps the parameters and the channel for one run, which runCajon starts inside runTool.
 */
#include "printtools/core/Cajon.h"

#include "platform/winpath/WinPath.h"
#include "printchannel/CanalImpresora.h"
#include "printtools/core/Outputs.h"
#include "printtools/core/ParamImp.h"

namespace printtools {

namespace {

using printchannel::CanalImpresora;
using printchannel::ChannelKind;

class Drawer {
 public:
  explicit Drawer(ToolHost& host) : host_(host), folder_(host.programFolder()) {}

  bool run(RunTimeError& error) {
    // Both reads come before the test of drawerInUse, so a failure in either ends the run even
    // when no drawer is in use.
    if (!readParamImpTicket(platform::winpath::inFolder(folder_, "PARAMIMP.TMP"), 23, p_, error) ||
        !readPortFile(folder_, "PuertoCajon", p_.drawerPortText, error))
      return false;
    if (!p_.drawerInUse) return true;
    // The driver's drawer font is chosen from the printer's list.
    const Outputs outputs{.portText = p_.drawerPortText,
                          .serialSettings = p_.drawerSerialSettings,
                          .systemPrinter = p_.drawerThroughSystem,
                          .numImpre = p_.drawerNumImpre};
    return printOnEachOutput(
        kCajon, host_, canal_, outputs,
        [this](ChannelKind tipo, RunTimeError& e) { return canal_.EnviarSecuencia(tipo, p_.drawerOnly, false, e); },
        [this](RunTimeError& e) { return throughDriver(e); }, error);
  }

 private:
  // The printer's driver opens the drawer when it prints "A" in its drawer
  // font, the first of the printer's fonts named "control" or "fontcontrol".
  bool throughDriver(RunTimeError& error) {
    auto& printer = canal_.printer();
    int count = 0;
    if (!printer.fontCount(count, error)) return false;
    // The names must match exactly, in lower case. Without a match the "A" is still written, in
    // the font then set.
    for (int i = 0; i < count; ++i) {
      std::string name;
      if (!printer.fontName(i, name, error)) return false;
      if (name == "control" || name == "fontcontrol") {
        printer.setFontName(name);
        break;
      }
    }
    return canal_.EscribirLinea(ChannelKind::ImpresoraSistema, "A", error);
  }

  ToolHost& host_;
  std::filesystem::path folder_;
  ParamImpTicket p_;
  CanalImpresora canal_;
};

}  // namespace

int runCajon(ToolHost& host) {
  Drawer drawer(host);
  return runTool(kCajon, host, [&](RunTimeError& error) { return drawer.run(error); });
}

}  // namespace printtools
