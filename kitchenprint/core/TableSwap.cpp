#include "kitchenprint/core/TableSwap.h"

#include <cstdio>

#include "kitchenprint/core/Campos.h"
#include "kitchenprint/core/Mensajes.h"
#include "platform/jet/Database.h"
#include "platform/winpath/WinPath.h"
#include "printchannel/CanalImpresora.h"

namespace kitchenprint {

using platform::jet::Database;
using platform::jet::DBEngine;

namespace {

bool aviso(Database& transi, std::vector<std::string>& lineas, bool& hay, RunTimeError& error) {
  auto rs = transi.openRecordset("SELECT * FROM Transit_Notifica_TableSwap", error);
  if (!rs) return false;
  hay = !rs->eof();
  if (!hay) return true;
  std::optional<HoraMinutos> hora;
  std::string mesaOrigen, salonOrigen, mesaDestino, salonDestino;
  if (!horaMinutos(*rs, "Hora", hora, error) || !textoONulo(*rs, "MesaOrigen", mesaOrigen, error) ||
      !textoONulo(*rs, "SalonOrigen", salonOrigen, error) || !textoONulo(*rs, "MesaDestino", mesaDestino, error) ||
      !textoONulo(*rs, "SalonDestino", salonDestino, error))
    return false;
  lineas = {"       CAMBIO DE MESA A LAS " + (hora ? textoHora(hora) : std::string()), std::string(40, '-'),
            "<< ORIGEN  = " + mesaOrigen + " " + salonOrigen, ">> DESTINO = " + mesaDestino + " " + salonDestino};
  return true;
}

// TableSwap's own choice of the kind: the direct flag first, then the port
// text ("LPT" or a network path; anything else goes the serial way).
TipoCanal tipoCanal(int16_t directa, std::string_view puerto) {
  if (directa == 0) return TipoCanal::ImpresoraSistema;
  if (puerto.starts_with("LPT") || puerto.starts_with("\\\\")) return TipoCanal::PuertoDirecto;
  return TipoCanal::PuertoSerie;
}

bool imprimirEnCentro(const Recordset& c, const std::vector<std::string>& aviso, CanalImpresora& canal,
                      RunTimeError& e) {
  int16_t directa = 0, avancePrevio = 0, lineasAvance = 0, corte = 0, dobleAltura = 0, zumbador = 0;
  int32_t numImpre = 0;
  std::string puerto, parametros, fuente;
  SecuenciaControl secCorte, secSi, secNo, secZumbador;
  if (!entero16(c, "Impresión directa al puerto", directa, e) || !textoONulo(c, "Puerto impresora", puerto, e) ||
      !textoONulo(c, "Parametros serie", parametros, e) ||
      !entero16ONulo(c, "AvancePrevioAImpresion", 0, avancePrevio, e) ||
      !entero16ONulo(c, "Nº líneas avance", 0, lineasAvance, e) || !entero16(c, "Corte automático", corte, e) ||
      !secuencia(c, "Secuencia corte", secCorte, e) || !entero16(c, "DobleAltura", dobleAltura, e) ||
      !secuencia(c, "Secuencia DobleAltura", secSi, e) || !secuencia(c, "Secuencia DesactivaDobleAltura", secNo, e) ||
      !entero16(c, "AperturaZumbador", zumbador, e) || !secuencia(c, "Secuencia AperturaZumbador", secZumbador, e) ||
      !entero32ONulo(c, "NumImpre", 0, numImpre, e) || !textoONulo(c, "Fuente", fuente, e))
    return false;

  const TipoCanal tipo = tipoCanal(directa, puerto);
  if (tipo == TipoCanal::ImpresoraSistema) {
    if (!canal.abrirImpresoraPorNumero(numImpre, fuente, e)) return false;
    for (const auto& l : aviso)
      if (!canal.escribirLinea(tipo, l, e)) return false;
    return canal.cerrarCanal(tipo, e);
  }
  const bool abierto = tipo == TipoCanal::PuertoDirecto
                           ? canal.abrirPuertoDirecto(puerto, e)
                           : canal.abrirPuertoSerie(numeroPuertoSerie(puerto), parametros, e);
  if (!abierto) return false;
  // Sequences have a line end only on the serial port; empty lines carry no blanks.
  const bool finSecuencia = tipo == TipoCanal::PuertoSerie;
  if (dobleAltura != 0 && !canal.enviarSecuencia(tipo, secSi, finSecuencia, e)) return false;
  if (zumbador != 0 && !canal.enviarSecuencia(tipo, secZumbador, finSecuencia, e)) return false;
  if (!canal.avanzarLineas(tipo, avancePrevio, "", e)) return false;
  for (const auto& l : aviso)
    if (!canal.escribirLinea(tipo, l, e)) return false;
  if (!canal.avanzarLineas(tipo, lineasAvance, "", e)) return false;
  if (dobleAltura != 0 && !canal.enviarSecuencia(tipo, secNo, finSecuencia, e)) return false;
  if (corte != 0 && !canal.enviarSecuencia(tipo, secCorte, finSecuencia, e)) return false;
  return canal.cerrarCanal(tipo, e);
}

bool ejecutar(RunTimeError& error) {
  const auto carpeta = platform::winpath::programFolder();
  auto transi = DBEngine::openDatabase(platform::winpath::inFolder(carpeta, "PXTransi.MDB"), error);
  if (!transi) return false;
  std::vector<std::string> lineas;
  bool hay = false;
  if (!aviso(*transi, lineas, hay, error)) return false;
  if (!hay) return true;
  auto datos = DBEngine::openDatabase(platform::winpath::inFolder(carpeta, "PXDatos.MDB"), error);
  if (!datos) return false;
  auto centros = datos->openRecordset(
      "SELECT * FROM [Centros de preparación] WHERE [Imprimir]=-1 AND [NotificarCambiosMesa]=-1 ORDER BY [Código]",
      error);
  if (!centros) return false;
  CanalImpresora canal;
  while (!centros->eof())
    if (!imprimirEnCentro(*centros, lineas, canal, error) || !centros->moveNext(error)) return false;
  return true;
}

}  // namespace

int ejecutarTableSwap() {
  RunTimeError error;
  if (ejecutar(error)) return 0;
  mostrarError(error, kNombreTableSwap);
  return 1;
}

}  // namespace kitchenprint
