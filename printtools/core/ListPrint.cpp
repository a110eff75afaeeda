#include "printtools/core/ListPrint.h"

#include <vector>

#include "platform/codepage/Converdos.h"
#include "platform/codepage/Cp1252.h"
#include "platform/winpath/WinPath.h"
#include "printchannel/CanalImpresora.h"
#include "printtools/core/Outputs.h"
#include "printtools/core/ParamImp.h"
#include "printtools/core/TextFile.h"

namespace printtools {

namespace {

using platform::cp1252::toUtf8;
using printchannel::CanalImpresora;
using printchannel::ChannelKind;

constexpr const char* kFeedLine = "   ";
// Ten thousand blanks run past the widest page there is (200 inches, the
// most a PDF page may measure) even in a 6-point font: a wider margin is a
// value out of range.
constexpr int kWidestMargin = 10000;

class List {
 public:
  explicit List(ToolHost& host) : host_(host), folder_(host.programFolder()) {}

  bool run(RunTimeError& error) {
    std::filesystem::path file;
    if (findFile(folder_, "MargenList.TXT", file)) {
      int blanks = 0;
      if (!readFirstNumber(file, blanks, error)) return false;
      if (blanks < 0 || blanks > kWidestMargin) {
        error = platform::errors::runTimeError(platform::errors::kInvalidCall);
        return false;
      }
      margin_.assign(size_t(blanks), ' ');
    }
    if (!readParamImpTicket(platform::winpath::inFolder(folder_, "PARAMIMP.TMP"), 32, p_, error) ||
        !readPortFile(folder_, "PuertoImpresora", p_.portText, error))
      return false;
    // Line 2 is read, but a list prints once.
    return printOnEachOutput(
        kListPrint, host_, canal_, ticketPrinter(p_),
        [this](ChannelKind tipo, RunTimeError& e) { return raw(tipo, e); },
        [this](RunTimeError& e) { return system(e); }, error);
  }

 private:
  bool readList(std::vector<std::string>& lines, RunTimeError& error) {
    return readSomeLines(platform::winpath::inFolder(folder_, "TEMPLIST.TMP"), lines, error);
  }

  // The list, the feed lines, the cut (with CR LF on the port written like a
  // file, bare on the serial port).
  bool raw(ChannelKind tipo, RunTimeError& error) {
    std::vector<std::string> lines;
    if (!readList(lines, error)) return false;
    for (const std::string& line : lines)
      if (!canal_.EscribirLinea(tipo, margin_ + toUtf8(platform::codepage::Converdos(line)), error)) return false;
    const int feeds = p_.feeds == 0 ? 1 : p_.feeds;
    return canal_.AvanzarLineas(tipo, feeds, kFeedLine, error) &&
           (!p_.cut || canal_.EnviarSecuencia(tipo, p_.cutSequence, tipo == ChannelKind::PuertoDirecto, error));
  }

  bool system(RunTimeError& error) {
    auto& printer = canal_.printer();
    if (p_.bold) printer.setFontBold(true);
    if (p_.fontSize > 0) printer.setFontSize(p_.fontSize);
    std::vector<std::string> lines;
    if (!readList(lines, error)) return false;
    for (const std::string& line : lines)
      if (!canal_.EscribirLinea(ChannelKind::ImpresoraSistema, margin_ + toUtf8(line), error)) return false;
    return true;
  }

  ToolHost& host_;
  std::filesystem::path folder_;
  std::string margin_;
  ParamImpTicket p_;
  CanalImpresora canal_;
};

}  // namespace

int runListPrint(ToolHost& host) {
  List list(host);
  return runTool(kListPrint, host, [&](RunTimeError& error) { return list.run(error); });
}

}  // namespace printtools
