/*
 * Prints an invoice read from a text file, page by page. Invoice::run gathers the optional logo,
 * margin and line spacing and then the parameters, and hands printOnEachOutput one callback for
 * the raw kinds and one for the system printer. Each callback reads the invoice file anew, and
 * endsPage tells both where a page breaks: the raw kinds get control bytes there, while the system
 * printer has its document closed and a new one begun.
 */
#include "printtools/core/InvoicePrint.h"

#include <cmath>
#include <memory>
#include <vector>

#include "platform/codepage/Converdos.h"
#include "platform/codepage/Cp1252.h"
#include "platform/printing/PrintPicture.h"
#include "platform/winpath/WinPath.h"
#include "printchannel/CanalImpresora.h"
#include "printtools/core/Outputs.h"
#include "printtools/core/ParamImp.h"
#include "printtools/core/TextFile.h"

namespace printtools {

namespace {

using platform::cp1252::toUtf8;
using platform::printing::PrintPicture;
using printchannel::CanalImpresora;
using printchannel::ChannelKind;
using printchannel::SecuenciaControl;

// Finds the mark anywhere in the line. Callers pass the line as read, before any conversion.
bool endsPage(const std::string& line) { return line.find("SIGUE --->") != std::string::npos; }

class Invoice {
 public:
  explicit Invoice(ToolHost& host) : host_(host), folder_(host.programFolder()) {}

  bool run(RunTimeError& error) {
    std::filesystem::path file;
    if (findFile(folder_, "LogoF.BMP", file) && !(logo_ = PrintPicture::load(file, error))) return false;
    // Without these two files both numbers stay 0: the logo sits at the left edge and no spacing
    // is added.
    if (findFile(folder_, "MargenFac.TXT", file) && !readFirstNumber(file, logoX_, error)) return false;
    if (findFile(folder_, "InterLFac.TXT", file) && !readFirstNumber(file, spacing_, error)) return false;
    if (!readParamImpFactura(platform::winpath::inFolder(folder_, "PARAMIMP.TMP"), p_, error)) return false;
    // A port text beginning "\\" is no raw kind for an invoice.
    // Copies as written: 0 is one copy; 2.5 prints two.
    const Outputs outputs{.portText = p_.portText,
                          .sharesArePorts = false,
                          .serialSettings = p_.serialSettings,
                          .systemPrinter = p_.systemPrinter,
                          .numImpre = p_.numImpre,
                          .fontName = p_.fontName,
                          .copies = p_.copies == 0 ? 1 : int(std::floor(p_.copies))};
    return printOnEachOutput(
        kInvoicePrint, host_, canal_, outputs, [this](ChannelKind tipo, RunTimeError& e) { return rawCopy(tipo, e); },
        [this](RunTimeError& e) { return systemCopy(e); }, error);
  }

 private:
  bool readInvoice(std::vector<std::string>& lines, RunTimeError& error) {
    return readSomeLines(platform::winpath::inFolder(folder_, "TEMPTICK.TMP"), lines, error);
  }

  bool rawCopy(ChannelKind tipo, RunTimeError& error) {
    // The start of a page and the form feed end with the kind's line end on
    // the port written like a file, with none on the serial port.
    const bool lineEnd = tipo == ChannelKind::PuertoDirecto;
    const SecuenciaControl formFeed{"\f"};
    if (!canal_.EnviarSecuencia(tipo, p_.pageStart, lineEnd, error)) return false;
    std::vector<std::string> lines;
    if (!readInvoice(lines, error)) return false;
    for (size_t i = 0; i < lines.size(); ++i) {
      // Converdos output is wrapped as UTF-8 because the channel expects that and turns it back
      // into single bytes.
      if (!canal_.EscribirLinea(tipo, toUtf8(platform::codepage::Converdos(lines[i])), error)) return false;
      // The start sequence belongs to the page after the break, so it follows the form feed.
      if (i > 0 && endsPage(lines[i]) &&
          !(canal_.EnviarSecuencia(tipo, formFeed, lineEnd, error) &&
            canal_.EnviarSecuencia(tipo, p_.pageStart, lineEnd, error)))
        return false;
    }
    // Ends the last page, for which no mark is needed.
    return canal_.EnviarSecuencia(tipo, formFeed, lineEnd, error);
  }

  // Having no logo counts as success, so callers need no test of their own.
  bool drawLogo(RunTimeError& error) { return !logo_ || canal_.printer().drawPicture(logoX_, 0, *logo_, error); }

  // Every page of the copy is a print job of its own; the last one ends
  // with the copy.
  bool systemCopy(RunTimeError& error) {
    auto& printer = canal_.printer();
    if (p_.fontSize > 0) printer.setFontSize(p_.fontSize);
    if (!drawLogo(error)) return false;
    std::vector<std::string> lines;
    if (!readInvoice(lines, error)) return false;
    for (size_t i = 0; i < lines.size(); ++i) {
      // Converdos serves the raw kinds only; here the line goes from Windows-1252 straight to
      // UTF-8.
      if (!canal_.EscribirLinea(ChannelKind::ImpresoraSistema, toUtf8(lines[i]), error)) return false;
      // The first line gets neither the extra spacing nor the page test.
      if (i == 0) continue;
      if (spacing_ > 0) printer.setCurrentY(std::round(printer.currentY() + spacing_));
      // The document is closed before the logo is drawn, so that the logo lands on the new page
      // and not on the finished one.
      if (endsPage(lines[i]) && !(canal_.CerrarCanal(ChannelKind::ImpresoraSistema, error) && drawLogo(error)))
        return false;
    }
    return true;
  }

  ToolHost& host_;
  std::filesystem::path folder_;
  ParamImpFactura p_;
  std::shared_ptr<PrintPicture> logo_;
  int logoX_ = 0;
  int spacing_ = 0;
  CanalImpresora canal_;
};

}  // namespace

int runInvoicePrint(ToolHost& host) {
  Invoice invoice(host);
  return runTool(kInvoicePrint, host, [&](RunTimeError& error) { return invoice.run(error); });
}

}  // namespace printtools
