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

namespace kitchenprint {

enum class TipoCanal { Ninguno, PuertoDirecto, PuertoSerie, ImpresoraSistema };

// The serial port number of a port text "COM<n>": all the digits after "COM"
// (COM2 is 2, COM12 is 12); 0 when there is none, which the control refuses.
int numeroPuertoSerie(std::string_view textoPuerto);

class CanalImpresora {
 public:
  // AbrirCanal for each kind.
  bool abrirPuertoDirecto(std::string_view ruta, RunTimeError& error);
  bool abrirPuertoSerie(int puerto, std::string_view parametros, RunTimeError& error);
  // Selects the printer by device name (the selection stays when none has
  // it) or by NumImpre, then sets the font name. Nothing is printed yet.
  bool abrirImpresoraPorNombre(std::string_view dispositivo, std::string fuente, RunTimeError& error);
  bool abrirImpresoraPorNumero(int numImpre, std::string fuente, RunTimeError& error);

  bool escribirLinea(TipoCanal tipo, std::string_view texto, RunTimeError& error);
  // The bytes, then the kind's line end when asked; nothing on ImpresoraSistema.
  bool enviarSecuencia(TipoCanal tipo, const SecuenciaControl& secuencia, bool conFinLinea, RunTimeError& error);
  // n lines of `relleno`; none when n is 0 or less.
  bool avanzarLineas(TipoCanal tipo, int n, std::string_view relleno, RunTimeError& error);
  // Closes the file or the port, or ends the printer's document.
  bool cerrarCanal(TipoCanal tipo, RunTimeError& error);

  // The system printer, for what only some programs do with it (positions,
  // font size and bold, pictures).
  platform::printing::Printer& impresora() { return impresora_; }

 private:
  bool escribirBytes(TipoCanal tipo, std::string_view bytes, RunTimeError& error);
  static std::string_view finLinea(TipoCanal tipo);

  platform::printing::RawPort puerto_;
  platform::serialctl::SerialControl pserie_;
  platform::printing::Printer impresora_;
};

}  // namespace kitchenprint
