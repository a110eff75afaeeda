#include "kitchenprint/core/TicketCocina.h"

#include "kitchenprint/core/Kotprint.h"
#include "platform/forms/MessageBox.h"

namespace kitchenprint {

namespace errors = platform::errors;

namespace {
constexpr const char* kBlancos = "   ";
}  // namespace

TipoCanal tipoCanalKotprint(std::string_view puerto, int directa) {
  if (puerto.starts_with("LPT") || puerto.starts_with("\\\\") || (puerto.size() >= 3 && puerto.substr(1, 2) == ":\\"))
    return TipoCanal::PuertoDirecto;
  if (puerto.starts_with("COM")) return TipoCanal::PuertoSerie;
  if (directa == 0) return TipoCanal::ImpresoraSistema;
  return TipoCanal::Ninguno;
}

void TicketCocina::empezar(std::string descripcionCentro, DatosCentro centro) {
  descripcionCentro_ = std::move(descripcionCentro);
  centro_ = std::move(centro);
  tipo_ = TipoCanal::Ninguno;
}

void TicketCocina::avisoImpresora() const {
  platform::forms::msgBox("Impresora " + descripcionCentro_ + " desconectada ó sin papel", platform::forms::vbOKOnly,
                          kNombreKotprint);
}

bool TicketCocina::paso(const std::function<bool(RunTimeError&)>& accion, RunTimeError& error) const {
  for (;;) {
    RunTimeError fallo;
    if (accion(fallo)) return true;
    if (fallo.number != errors::kPathFileAccess) {
      error = fallo;
      return false;
    }
    avisoImpresora();
  }
}

bool TicketCocina::linea(const std::string& texto, RunTimeError& error) {
  return paso([&](RunTimeError& e) { return canal_.escribirLinea(tipo_, texto, e); }, error);
}

bool TicketCocina::lineas(int n, RunTimeError& error) {
  return paso([&](RunTimeError& e) { return canal_.avanzarLineas(tipo_, n, kBlancos, e); }, error);
}

bool TicketCocina::secuencia(const SecuenciaControl& s, bool conFinLinea, RunTimeError& error) {
  return paso([&](RunTimeError& e) { return canal_.enviarSecuencia(tipo_, s, conFinLinea, e); }, error);
}

bool TicketCocina::abrir(const std::string& puerto, const LineaTrabajo& l, RunTimeError& error) {
  tipo_ = tipoCanalKotprint(puerto, l.directa);
  switch (tipo_) {
    case TipoCanal::PuertoDirecto:
      if (!canal_.abrirPuertoDirecto(puerto, error)) return false;
      break;
    case TipoCanal::PuertoSerie:
      if (!canal_.abrirPuertoSerie(numeroPuertoSerie(puerto), l.parametrosSerie, error)) return false;
      break;
    default:
      return true;  // a system printer is chosen at each block
  }
  return (centro_.dobleAltura != -1 || secuencia(centro_.dobleAlturaSi, true, error)) &&
         (centro_.zumbador != -1 || secuencia(centro_.zumbadorSec, true, error));
}

void TicketCocina::anotarCierre(const LineaTrabajo& l) {
  lineasAvance_ = l.lineasAvance;
  corte_ = l.corte;
  secuenciaCorte_ = l.secuenciaCorte;
}

bool TicketCocina::cabeceraBloque(const LineaTrabajo& l, const std::optional<std::string>& nombreSalon,
                                  std::string_view nombreCamarero, RunTimeError& error) {
  if (tipo_ == TipoCanal::ImpresoraSistema && !canal_.abrirImpresoraPorNombre(l.impresora, l.fuente, error))
    return false;
  if (!lineas(l.avancePrevio, error) || !linea(kBlancos, error) ||
      !linea(lineaSalonMesa(l.salon, l.mesa, numeroPedido_, nombreSalon), error))
    return false;
  if (l.comensales > 0 && !linea(lineaComensales(l.comensales), error)) return false;
  if (disposicion_.nombresCamarero && (!linea(lineaCamarero(nombreCamarero), error) || !linea("", error))) return false;
  return linea(cabeceraColumnas(disposicion_), error) && linea(separador(disposicion_), error);
}

bool TicketCocina::curso(int orden, RunTimeError& error) { return linea(lineaCurso(orden), error); }

bool TicketCocina::plato(const LineaTrabajo& l, RunTimeError& error) {
  return linea(
      lineaPlato(disposicion_, textoUnidades(l.unidades, separadorDecimal_), l.plato, textoHora(l.hora), l.camarero),
      error);
}

bool TicketCocina::cerrar(RunTimeError& error) {
  if (tipo_ == TipoCanal::Ninguno) return true;
  if (!lineas(lineasAvance_, error)) return false;
  if (tipo_ != TipoCanal::ImpresoraSistema) {
    // The paper is cut before double height is turned off; on a serial port
    // the cut has no line end.
    if (corte_ == -1 && !secuencia(secuenciaCorte_, tipo_ == TipoCanal::PuertoDirecto, error)) return false;
    if (centro_.dobleAltura == -1 && !secuencia(centro_.dobleAlturaNo, true, error)) return false;
  }
  return paso([&](RunTimeError& e) { return canal_.cerrarCanal(tipo_, e); }, error);
}

}  // namespace kitchenprint
