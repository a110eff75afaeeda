/*
 * Prints a ticket read from a text file. Ticket::run loads the optional logo, the parameters and
 * the port text, then hands printOnEachOutput two callbacks: rawCopy for the raw kinds and
 * systemCopy for the system printer. Each of them reads the ticket file anew when called. On the
 * system printer a font line changes the font for itself, and baseFont then sets the ticket's font
 * again.
 */
#include "printtools/core/Imprime.h"

#include <cmath>
#include <memory>
#include <vector>

#include "platform/codepage/Converdos.h"
#include "platform/codepage/Cp1252.h"
#include "platform/printing/PrintPicture.h"
#include "platform/winpath/WinPath.h"
#include "printchannel/CanalImpresora.h"
#include "printtools/core/LineaFuente.h"
#include "printtools/core/Outputs.h"
#include "printtools/core/ParamImp.h"
#include "printtools/core/TextFile.h"

namespace printtools {

namespace {

using platform::cp1252::toUtf8;
using platform::printing::PrintPicture;
using printchannel::CanalImpresora;
using printchannel::ChannelKind;

constexpr const char* kFeedLine = "   ";
constexpr double kExtraSpacing = 60;  // twips below every line on the system printer

class Ticket {
 public:
  explicit Ticket(ToolHost& host) : host_(host), folder_(host.programFolder()) {}

  bool run(RunTimeError& error) {
    std::filesystem::path file;
    // The logo may be absent, but one that is there and fails to load ends the run before
    // printing.
    if (findFile(folder_, "LogoT.BMP", file) && !(logo_ = PrintPicture::load(file, error))) return false;
    if (!readParamImpTicket(platform::winpath::inFolder(folder_, "PARAMIMP.TMP"), 32, p_, error) ||
        !readPortFile(folder_, "PuertoImpresora", p_.portText, error))
      return false;
    Outputs outputs = ticketPrinter(p_);
    outputs.copies = p_.copies == 0 ? 1 : p_.copies;
    return printOnEachOutput(
        kImprime, host_, canal_, outputs, [this](ChannelKind tipo, RunTimeError& e) { return rawCopy(tipo, e); },
        [this](RunTimeError& e) { return systemCopy(e); }, error);
  }

 private:
  // Only 0 becomes one line; a negative number passes through, and AvanzarLineas then feeds none.
  int feeds() const { return p_.feeds == 0 ? 1 : p_.feeds; }

  bool readTicket(std::vector<std::string>& lines, RunTimeError& error) {
    return readSomeLines(platform::winpath::inFolder(folder_, "TEMPTICK.TMP"), lines, error);
  }

  bool rawCopy(ChannelKind tipo, RunTimeError& error) {
    // The drawer sequence and its pause come before the ticket file is read, so they do not depend
    // on it.
    if (p_.drawerWithTicket) {
      if (!canal_.EnviarSecuencia(tipo, p_.drawerSequence, tipo == ChannelKind::PuertoDirecto, error)) return false;
      if (p_.drawerDelay > 0) host_.sleep(std::uint32_t(p_.drawerDelay));
    }
    std::vector<std::string> lines;
    if (!readTicket(lines, error)) return false;
    // The channel takes UTF-8 and writes Windows-1252 on the raw kinds, so toUtf8 wraps what
    // Converdos returns and the channel undoes that step.
    for (const std::string& line : lines)
      if (!canal_.EscribirLinea(tipo, toUtf8(platform::codepage::Converdos(line)), error)) return false;
    return canal_.AvanzarLineas(tipo, feeds(), kFeedLine, error) &&
           (!p_.cut || canal_.EnviarSecuencia(tipo, p_.cutSequence, false, error));
  }

  void baseFont() {
    auto& printer = canal_.printer();
    printer.setFontName(p_.fontName);
    if (p_.fontSize > 0) printer.setFontSize(p_.fontSize);
  }

  bool printLine(const std::string& utf8, RunTimeError& error) {
    auto& printer = canal_.printer();
    if (!canal_.EscribirLinea(ChannelKind::ImpresoraSistema, utf8, error)) return false;
    // Adds to the position the written line left behind: 287.4 becomes 347.
    printer.setCurrentY(std::round(printer.currentY() + kExtraSpacing));
    return true;
  }

  bool systemCopy(RunTimeError& error) {
    auto& printer = canal_.printer();
    if (p_.bold) printer.setFontBold(true);
    if (p_.fontSize > 0) printer.setFontSize(p_.fontSize);
    if (logo_) {
      if (!printer.drawPicture(0, 0, *logo_, error)) return false;
      // The text starts at the left edge, directly below the logo.
      printer.setCurrentX(0);
      printer.setCurrentY(logo_->heightTwips());
    }
    std::vector<std::string> lines;
    // The first line is printed apart, so it is not tested for being a font line. front() needs
    // readTicket to have given at least one line.
    if (!readTicket(lines, error) || !printLine(toUtf8(lines.front()), error)) return false;
    for (size_t i = 1; i < lines.size(); ++i) {
      if (isLineaFuente(lines[i])) {
        LineaFuente font;
        if (!parseLineaFuente(lines[i], font, error)) return false;
        // Refused here because a negative number cast to size_t would ask for a huge string of
        // blanks.
        if (font.indent < 0) {
          error = platform::errors::runTimeError(platform::errors::kInvalidCall);
          return false;
        }
        printer.setFontName(toUtf8(font.fontName));
        if (font.size > 0) printer.setFontSize(font.size);
        if (!printLine(std::string(size_t(font.indent), ' ') + toUtf8(font.text), error)) return false;
      } else if (!printLine(toUtf8(lines[i]), error)) {
        return false;
      }
      baseFont();
    }
    return canal_.AvanzarLineas(ChannelKind::ImpresoraSistema, feeds(), kFeedLine, error);
  }

  ToolHost& host_;
  std::filesystem::path folder_;
  ParamImpTicket p_;
  std::shared_ptr<PrintPicture> logo_;
  CanalImpresora canal_;
};

}  // namespace

int runImprime(ToolHost& host) {
  Ticket ticket(host);
  return runTool(kImprime, host, [&](RunTimeError& error) { return ticket.run(error); });
}

}  // namespace printtools
