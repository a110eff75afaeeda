/*
 * Sends text and control sequences to a direct port, a serial port or the system printer, picked
 * by the kind passed with each call. Port text is converted to code page 1252, given its line end
 * and sent through writeBytes, while the printer takes the UTF-8 text as it is. When a direct port
 * write fails part way, the unsent tail stays in rest_ for sendRest, until the next write or
 * close, or the next direct port opening, clears it.
 */
#include "printchannel/CanalImpresora.h"

#include <cctype>

#include "platform/codepage/Cp1252.h"

namespace printchannel {

// Reads the digits after an upper-case COM and stops at the first other character: "COM3:" gives
// 3, while "COM" or "LPT1" gives 0.
int comPortNumber(std::string_view portText) {
  if (portText.substr(0, 3) != "COM") return 0;
  int number = 0;
  for (size_t i = 3; i < portText.size() && std::isdigit((unsigned char)portText[i]); ++i) {
    number = number * 10 + (portText[i] - '0');
    // Checked at each digit, so the multiplication never overflows an int however long the digits
    // run.
    if (number > 100000) return 0;
  }
  return number;
}

bool CanalImpresora::openDirectPort(std::string_view path, RunTimeError& error) {
  rest_.clear();
  return port_.open(path, error);
}

bool CanalImpresora::openSerialPort(int port, std::string_view settings, RunTimeError& error) {
  return pserie_.setCommPort(port, error) && pserie_.setSettings(settings, error) && pserie_.setPortOpen(true, error);
}

bool CanalImpresora::openPrinterByName(std::string_view device, std::string font, RunTimeError& error) {
  if (!printer_.selectByName(device, error)) return false;
  printer_.setFontName(std::move(font));
  return true;
}

bool CanalImpresora::openPrinterByNumber(int numImpre, std::string font, RunTimeError& error) {
  if (!printer_.selectByNumber(numImpre, error)) return false;
  printer_.setFontName(std::move(font));
  return true;
}

std::string_view CanalImpresora::lineEnd(ChannelKind kind) {
  return kind == ChannelKind::PuertoDirecto ? "\r\n" : kind == ChannelKind::PuertoSerie ? "\n" : "";
}

bool CanalImpresora::writeBytes(ChannelKind kind, std::string_view bytes, RunTimeError& error) {
  rest_.clear();
  switch (kind) {
    case ChannelKind::PuertoDirecto: {
      size_t taken = 0;
      if (port_.write(bytes, error, &taken)) return true;
      // With 10 bytes given and 4 taken, the last 6 are kept. The serial branch keeps no such
      // tail.
      rest_ = bytes.substr(taken);
      return false;
    }
    case ChannelKind::PuertoSerie:
      return pserie_.output(bytes, error);
    default:
      // A control sequence for the system printer ends here: nothing is sent, yet the call
      // succeeds.
      return true;
  }
}

bool CanalImpresora::EscribirLinea(ChannelKind kind, std::string_view text, RunTimeError& error) {
  if (kind == ChannelKind::ImpresoraSistema) return printer_.printLine(text, error);
  return writeBytes(kind, platform::cp1252::fromUtf8(text) + std::string(lineEnd(kind)), error);
}

bool CanalImpresora::EnviarSecuencia(ChannelKind kind, const SecuenciaControl& sequence, bool withLineEnd,
                                     RunTimeError& error) {
  return writeBytes(kind, sequence.bytes + std::string(withLineEnd ? lineEnd(kind) : ""), error);
}

// Stops at the first line that fails, with the earlier ones already sent; a zero or negative n
// succeeds without writing.
bool CanalImpresora::AvanzarLineas(ChannelKind kind, int n, std::string_view filler, RunTimeError& error) {
  for (int i = 0; i < n; ++i)
    if (!EscribirLinea(kind, filler, error)) return false;
  return true;
}

bool CanalImpresora::sendRest(ChannelKind kind, RunTimeError& error) {
  // Moved out first because writeBytes clears rest_ before it writes. A second partial failure
  // stores the shorter tail, so the call can be repeated.
  const std::string rest = std::move(rest_);
  return writeBytes(kind, rest, error);
}

bool CanalImpresora::CerrarCanal(ChannelKind kind, RunTimeError& error) {
  rest_.clear();
  switch (kind) {
    case ChannelKind::PuertoDirecto:
      return port_.close(error);
    case ChannelKind::PuertoSerie:
      return pserie_.setPortOpen(false, error);
    case ChannelKind::ImpresoraSistema:
      return printer_.endDoc(error);
    default:
      return true;
  }
}

}  // namespace printchannel
