#include "printtools/core/Cajon.h"

#include <vector>

#include "platform/codepage/Cp1252.h"
#include "platform/winpath/WinPath.h"
#include "printchannel/CanalImpresora.h"
#include "printtools/core/Outputs.h"
#include "printtools/core/ParamImp.h"
#include "printtools/core/TextFile.h"

namespace printtools {

namespace {

using printchannel::CanalImpresora;
using printchannel::TipoCanal;

class Drawer {
 public:
  explicit Drawer(ToolHost& host) : host_(host), folder_(host.programFolder()) {}

  bool run(RunTimeError& error) {
    if (!readParamImpTicket(platform::winpath::inFolder(folder_, "PARAMIMP.TMP"), 23, p_, error)) return false;
    std::filesystem::path file;
    if (findFile(folder_, "PuertoCajon", file)) {
      std::vector<std::string> lines;
      if (!readSomeLines(file, lines, error)) return false;
      p_.drawerPortText = platform::cp1252::toUtf8(lines.front());
    }
    if (!p_.drawerInUse) return true;
    return printOnEachOutput(
        kCajon, host_, canal_, {p_.drawerPortText, true, p_.drawerSerialSettings, p_.drawerThroughSystem},
        [this](TipoCanal tipo, RunTimeError& e) { return canal_.EnviarSecuencia(tipo, p_.drawerOnly, false, e); },
        [this](RunTimeError& e) { return throughDriver(e); }, error);
  }

 private:
  // The printer's driver opens the drawer when it prints "A" in its drawer
  // font, the first of the printer's fonts named "control" or "fontcontrol".
  bool throughDriver(RunTimeError& error) {
    auto& printer = canal_.printer();
    int count = 0;
    if (!printer.selectByNumber(p_.drawerNumImpre, error) || !printer.fontCount(count, error)) return false;
    for (int i = 0; i < count; ++i) {
      std::string name;
      if (!printer.fontName(i, name, error)) return false;
      if (name == "control" || name == "fontcontrol") {
        printer.setFontName(name);
        break;
      }
    }
    return canal_.EscribirLinea(TipoCanal::ImpresoraSistema, "A", error) &&
           canal_.CerrarCanal(TipoCanal::ImpresoraSistema, error);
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
