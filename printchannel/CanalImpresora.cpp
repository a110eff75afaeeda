#include "printchannel/CanalImpresora.h"

#include <cctype>

#include "platform/codepage/Cp1252.h"

namespace kitchenprint {

int numeroPuertoSerie(std::string_view textoPuerto) {
  if (textoPuerto.substr(0, 3) != "COM") return 0;
  int numero = 0;
  for (size_t i = 3; i < textoPuerto.size() && std::isdigit((unsigned char)textoPuerto[i]); ++i) {
    numero = numero * 10 + (textoPuerto[i] - '0');
    if (numero > 100000) return 0;
  }
  return numero;
}

bool CanalImpresora::abrirPuertoDirecto(std::string_view ruta, RunTimeError& error) {
  return puerto_.open(ruta, error);
}

bool CanalImpresora::abrirPuertoSerie(int puerto, std::string_view parametros, RunTimeError& error) {
  return pserie_.setCommPort(puerto, error) && pserie_.setSettings(parametros, error) &&
         pserie_.setPortOpen(true, error);
}

bool CanalImpresora::abrirImpresoraPorNombre(std::string_view dispositivo, std::string fuente, RunTimeError& error) {
  if (!impresora_.selectByName(dispositivo, error)) return false;
  impresora_.setFontName(std::move(fuente));
  return true;
}

bool CanalImpresora::abrirImpresoraPorNumero(int numImpre, std::string fuente, RunTimeError& error) {
  if (!impresora_.selectByNumber(numImpre, error)) return false;
  impresora_.setFontName(std::move(fuente));
  return true;
}

std::string_view CanalImpresora::finLinea(TipoCanal tipo) {
  return tipo == TipoCanal::PuertoDirecto ? "\r\n" : tipo == TipoCanal::PuertoSerie ? "\n" : "";
}

bool CanalImpresora::escribirBytes(TipoCanal tipo, std::string_view bytes, RunTimeError& error) {
  switch (tipo) {
    case TipoCanal::PuertoDirecto:
      return puerto_.write(bytes, error);
    case TipoCanal::PuertoSerie:
      return pserie_.output(bytes, error);
    default:
      return true;
  }
}

bool CanalImpresora::escribirLinea(TipoCanal tipo, std::string_view texto, RunTimeError& error) {
  if (tipo == TipoCanal::ImpresoraSistema) return impresora_.printLine(texto, error);
  return escribirBytes(tipo, platform::cp1252::fromUtf8(texto) + std::string(finLinea(tipo)), error);
}

bool CanalImpresora::enviarSecuencia(TipoCanal tipo, const SecuenciaControl& secuencia, bool conFinLinea,
                                     RunTimeError& error) {
  return escribirBytes(tipo, secuencia.bytes + std::string(conFinLinea ? finLinea(tipo) : ""), error);
}

bool CanalImpresora::avanzarLineas(TipoCanal tipo, int n, std::string_view relleno, RunTimeError& error) {
  for (int i = 0; i < n; ++i)
    if (!escribirLinea(tipo, relleno, error)) return false;
  return true;
}

bool CanalImpresora::cerrarCanal(TipoCanal tipo, RunTimeError& error) {
  switch (tipo) {
    case TipoCanal::PuertoDirecto:
      return puerto_.close(error);
    case TipoCanal::PuertoSerie:
      return pserie_.setPortOpen(false, error);
    case TipoCanal::ImpresoraSistema:
      return impresora_.endDoc(error);
    default:
      return true;
  }
}

}  // namespace kitchenprint
