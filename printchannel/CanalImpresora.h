#pragma once
// The printer output channel of the printing programs, in its three kinds: a
// port written like a file (PuertoDirecto), a serial port through the serial
// control PSERIE (PuertoSerie) and a printer of the system (ImpresoraSistema).
// A program holds at most one channel of each kind open at a time. Text comes
// in UTF-8 and leaves the raw kinds in Windows-1252, unchanged otherwise;
// a line ends with CR LF on PuertoDirecto and with LF on PuertoSerie.
#include <string>
#include <string_view>

#include "platform/printing/Printer.h"
#include "platform/printing/RawPort.h"
#include "platform/serialctl/SerialControl.h"
#include "printchannel/SecuenciaControl.h"

namespace printchannel {

enum class ChannelKind { None, PuertoDirecto, PuertoSerie, ImpresoraSistema };

// The serial port number of a port text "COM<n>": all the digits after "COM"
// (COM2 is 2, COM12 is 12); 0 when there is none, which the control refuses.
int comPortNumber(std::string_view portText);

class CanalImpresora {
 public:
  // AbrirCanal for each kind.
  bool openDirectPort(std::string_view path, RunTimeError& error);
  bool openSerialPort(int port, std::string_view settings, RunTimeError& error);
  // Selects the printer by device name (the selection stays when none has
  // it) or by NumImpre, then sets the font name. Nothing is printed yet.
  bool openPrinterByName(std::string_view device, std::string font, RunTimeError& error);
  bool openPrinterByNumber(int numImpre, std::string font, RunTimeError& error);

  bool EscribirLinea(ChannelKind kind, std::string_view text, RunTimeError& error);
  // The bytes, then the kind's line end when asked; nothing on ImpresoraSistema.
  bool EnviarSecuencia(ChannelKind kind, const SecuenciaControl& sequence, bool withLineEnd, RunTimeError& error);
  // n lines of `filler`; none when n is 0 or less.
  bool AvanzarLineas(ChannelKind kind, int n, std::string_view filler, RunTimeError& error);
  // Closes the file or the port, or ends the printer's document.
  bool CerrarCanal(ChannelKind kind, RunTimeError& error);

  // After a write to the port that failed part-way (a printer out of paper
  // in the middle of a line), what it did not take: trying again sends only
  // that, so nothing prints twice. Empty after any other operation.
  bool hasRest() const { return !rest_.empty(); }
  bool sendRest(ChannelKind kind, RunTimeError& error);

  // The system printer, for what only some programs do with it (positions,
  // font size and bold, pictures).
  platform::printing::Printer& printer() { return printer_; }

 private:
  bool writeBytes(ChannelKind kind, std::string_view bytes, RunTimeError& error);
  static std::string_view lineEnd(ChannelKind kind);

  platform::printing::RawPort port_;
  platform::serialctl::SerialControl pserie_;
  platform::printing::Printer printer_;
  std::string rest_;
};

}  // namespace printchannel
