#include "kitchenprint/core/Kotprint.h"

#include <QLocale>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "kitchenprint/channel/CanalImpresora.h"
#include "kitchenprint/channel/PrimeraLinea.h"
#include "kitchenprint/core/Campos.h"
#include "kitchenprint/core/DisenoTicket.h"
#include "kitchenprint/core/Mensajes.h"
#include "kitchenprint/core/TrasladoComandas.h"
#include "platform/codepage/Cp1252.h"
#include "platform/forms/BlockingSleep.h"
#include "platform/forms/MessageBox.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetErrors.h"
#include "platform/winpath/WinPath.h"

namespace kitchenprint {

namespace fs = std::filesystem;
namespace errors = platform::winpath::errors;
using platform::jet::Database;
using platform::jet::DBEngine;
using platform::winpath::runTimeError;

namespace {

constexpr const char* kTrabajoOrdenado =
    "SELECT * FROM TransiComancenpre ORDER BY Centro, [Salón], Mesa, [Orden servicio], [Nº registro]";
constexpr const char* kComancenpreOrdenado =
    "SELECT * FROM Comancenpre ORDER BY Comancenpre.Centro, Comancenpre.Salón, Comancenpre.Mesa, "
    "Comancenpre.[Orden servicio], Comancenpre.[Nº registro]";
constexpr int kEsperaReintentoMs = 250;
constexpr int kMaximoReintentos = 10;
constexpr int16_t kSinClave = 9999;
constexpr int32_t kSinCamarero = 99999;
constexpr const char* kBlancos = "   ";

// A work-table row as the print phase reads it.
struct LineaTrabajo {
  int16_t centro = 0, salon = 0, mesa = 0;
  std::string descripcionCentro, puerto, parametrosSerie;
  int16_t lineasAvance = 0, avancePrevio = 0, corte = 0;
  SecuenciaControl secuenciaCorte;
  std::string plato;
  double unidades = 0;
  int16_t camarero = 0;
  std::optional<HoraMinutos> hora;
  int16_t directa = 0;
  std::string impresora, fuente;
  int16_t orden = 0, comensales = 0;
};

bool leerLinea(const Recordset& rs, LineaTrabajo& l, RunTimeError& e) {
  return entero16(rs, "Centro", l.centro, e) && entero16(rs, "Salón", l.salon, e) &&
         entero16(rs, "Mesa", l.mesa, e) && texto(rs, "Descripción centro", l.descripcionCentro, e) &&
         texto(rs, "Puerto impresora", l.puerto, e) && texto(rs, "Parametros serie", l.parametrosSerie, e) &&
         entero16(rs, "Nº líneas avance", l.lineasAvance, e) &&
         entero16(rs, "AvancePrevioAImpresion", l.avancePrevio, e) &&
         entero16(rs, "Corte automático", l.corte, e) && secuencia(rs, "Secuencia corte", l.secuenciaCorte, e) &&
         texto(rs, "Descripción plato", l.plato, e) && real(rs, "Unidades", l.unidades, e) &&
         entero16(rs, "Camarero", l.camarero, e) && horaMinutos(rs, "Hora", l.hora, e) &&
         entero16(rs, "Impresión directa al puerto", l.directa, e) && textoONulo(rs, "Impresora", l.impresora, e) &&
         texto(rs, "Fuente", l.fuente, e) && entero16(rs, "Orden servicio", l.orden, e) &&
         entero16ONulo(rs, "Comensales", 0, l.comensales, e);
}

// KOTPRINT's choice of the channel kind; comparisons are exact.
TipoCanal tipoCanal(std::string_view puerto, int directa) {
  if (puerto.starts_with("LPT") || puerto.starts_with("\\\\") ||
      (puerto.size() >= 3 && puerto.substr(1, 2) == ":\\"))
    return TipoCanal::PuertoDirecto;
  if (puerto.starts_with("COM")) return TipoCanal::PuertoSerie;
  if (directa == 0) return TipoCanal::ImpresoraSistema;
  return TipoCanal::Ninguno;
}

// The centre's port file is named by its description: only a plain file name
// in the program folder counts.
bool nombreDeArchivoSimple(std::string_view nombre) {
  return !nombre.empty() && nombre.find_first_of("/\\:") == std::string_view::npos &&
         nombre.find("..") == std::string_view::npos;
}

// The double-height and buzzer settings of the centre's own row; a centre
// without a row prints without them.
struct DatosCentro {
  int16_t dobleAltura = 0, zumbador = 0;
  SecuenciaControl dobleAlturaSi, zumbadorSec, dobleAlturaNo;
};

// What ends the open ticket, copied from every row printed.
struct DatosCierre {
  int16_t lineasAvance = 0, corte = 0;
  SecuenciaControl secuenciaCorte;
};

class Ejecucion {
 public:
  explicit Ejecucion(std::string lineaComandos) : lineaComandos_(std::move(lineaComandos)) {}

  int ejecutar() {
    RunTimeError error;
    if (arrancar(error) && imprimirComandas(error)) return 0;
    mostrarError(error, kNombreKotprint);
    return 1;
  }

 private:
  // ---- start-up ----
  bool leerNumeroPedido(RunTimeError& error) {
    std::string texto = lineaComandos_;
    if (texto.find_first_not_of(' ') == std::string::npos) return true;
    return Value(texto).toInt16(numeroPedido_, error);
  }

  bool leerServidorDatos(RunTimeError& error) {
    const fs::path archivo = platform::winpath::inFolder(carpeta_, "RutaServidor");
    std::error_code ec;
    if (!fs::is_regular_file(archivo, ec)) return true;
    std::ifstream in(archivo, std::ios::binary);
    std::string linea;
    if (!std::getline(in, linea)) {
      error = runTimeError(errors::kInputPastEnd);
      return false;
    }
    // The first field, read as a comma-separated data field.
    size_t i = linea.find_first_not_of(" \t");
    std::string campo;
    if (i != std::string::npos && linea[i] == '"') {
      const size_t fin = linea.find('"', i + 1);
      campo = linea.substr(i + 1, fin == std::string::npos ? std::string::npos : fin - i - 1);
    } else if (i != std::string::npos) {
      campo = linea.substr(i, linea.find_first_of(",\r", i) - i);
      while (!campo.empty() && (campo.back() == ' ' || campo.back() == '\t')) campo.pop_back();
    }
    servidorDatos_ = platform::cp1252::toUtf8(campo);
    return true;
  }

  bool arrancar(RunTimeError& error) {
    if (!leerNumeroPedido(error)) return false;
    carpeta_ = platform::winpath::programFolder();
    separadorDecimal_ = QLocale().decimalPoint().front().toLatin1();
    transi_ = DBEngine::openDatabase(platform::winpath::inFolder(carpeta_, "PXTransi.MDB"), error);
    if (!transi_) return false;
    // Rows found here were moved by a run that stopped before printing
    // them: they stay and print with this run's rows.
    auto trabajo = transi_->openRecordset(kTrabajoOrdenado, error);
    if (!trabajo || !leerServidorDatos(error)) return false;
    datos_ = DBEngine::openDatabase(platform::winpath::inFolder(carpeta_, "PXDatos.MDB"), error);
    if (!datos_) return false;
    auto comancenpre = datos_->openRecordset(kComancenpreOrdenado, error);
    if (!comancenpre) return false;
    if (!comancenpre->eof() && !trasladarComandas(*comancenpre, *trabajo, *datos_, error)) return false;

    auto configuracion = datos_->openRecordset("SELECT * FROM [Datos configuración] WHERE [Empresa]=?", {1}, error);
    if (!configuracion) return false;
    int16_t omitirHora = 0, nomSalon = 0;
    if (!entero16(*configuracion, "OmitirHoraCenPre", omitirHora, error) ||
        !entero16(*configuracion, "NomSalonEnKOTPRINT", nomSalon, error) ||
        !entero16(*configuracion, "ImprimirNombreCamareroEnCentros", nombreCamarero_, error))
      return false;
    disposicion_ = Disposicion{omitirHora != 0, nombreCamarero_ != 0};
    nombreSalon_ = nomSalon != 0;
    return true;
  }

  // Waiters and rooms come from the server folder's database when one is set.
  Database* datosServidor(RunTimeError& error) {
    if (servidorDatos_.empty()) return datos_.get();
    if (!servidor_) {
      const auto ruta = platform::winpath::resolve(servidorDatos_ + "PXDatos.MDB");
      if (!ruta) {
        error = platform::jet::jetError(platform::jet::jeterrors::kFileNotFound, servidorDatos_ + "PXDatos.MDB");
        return nullptr;
      }
      servidor_ = DBEngine::openDatabase(*ruta.path, error);
    }
    return servidor_.get();
  }

  bool primerValorTexto(std::string_view consulta, int clave, std::string_view columna,
                        std::optional<std::string>& out, RunTimeError& error) {
    Database* db = datosServidor(error);
    if (!db) return false;
    auto rs = db->openRecordset(consulta, {Value(clave)}, error);
    if (!rs) return false;
    out.reset();
    if (rs->eof()) return true;
    std::string valor;
    if (!textoONulo(*rs, columna, valor, error)) return false;
    out = valor;
    return true;
  }

  // ---- error handling of the channel ----
  void avisoImpresora() {
    platform::forms::msgBox("Impresora " + ticket_.descripcionCentro + " desconectada ó sin papel",
                            platform::forms::vbOKOnly, kNombreKotprint);
  }

  // A step on the channel: while it fails because the printer is off or out
  // of paper (75), tell the user and, once the box is closed, try it again.
  bool paso(const std::function<bool(RunTimeError&)>& accion, RunTimeError& error) {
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

  bool linea(const std::string& texto, RunTimeError& error) {
    return paso([&](RunTimeError& e) { return canal_.escribirLinea(ticket_.tipo, texto, e); }, error);
  }
  bool lineas(int n, RunTimeError& error) {
    return paso([&](RunTimeError& e) { return canal_.avanzarLineas(ticket_.tipo, n, kBlancos, e); }, error);
  }
  bool secuencia(const SecuenciaControl& s, bool conFinLinea, RunTimeError& error) {
    return paso([&](RunTimeError& e) { return canal_.enviarSecuencia(ticket_.tipo, s, conFinLinea, e); }, error);
  }

  // ---- a ticket ----
  struct Ticket {
    TipoCanal tipo = TipoCanal::Ninguno;
    std::string descripcionCentro;
    DatosCentro centro;
    DatosCierre cierre;
  };

  bool cargarCentro(int16_t codigo, DatosCentro& centro, RunTimeError& error) {
    auto rs = datos_->openRecordset("SELECT * FROM [Centros de preparación] WHERE [Código]=?", {Value(codigo)}, error);
    if (!rs) return false;
    centro = DatosCentro{};
    if (rs->eof()) return true;
    return entero16(*rs, "DobleAltura", centro.dobleAltura, error) &&
           entero16(*rs, "AperturaZumbador", centro.zumbador, error) &&
           kitchenprint::secuencia(*rs, "Secuencia DobleAltura", centro.dobleAlturaSi, error) &&
           kitchenprint::secuencia(*rs, "Secuencia AperturaZumbador", centro.zumbadorSec, error) &&
           kitchenprint::secuencia(*rs, "Secuencia DesactivaDobleAltura", centro.dobleAlturaNo, error);
  }

  // Port file, kind, opening and the start sequences (AbrirTicket).
  bool abrirTicket(const LineaTrabajo& l, RunTimeError& error) {
    std::string puerto = l.puerto;
    if (nombreDeArchivoSimple(l.descripcionCentro)) {
      const fs::path archivo = platform::winpath::inFolder(carpeta_, l.descripcionCentro);
      std::error_code ec;
      if (fs::is_regular_file(archivo, ec) && !leerPrimeraLinea(archivo, puerto, error)) return false;
    }
    ticket_.tipo = tipoCanal(puerto, l.directa);
    const bool conFinLinea = true;
    switch (ticket_.tipo) {
      case TipoCanal::PuertoDirecto:
        if (!canal_.abrirPuertoDirecto(puerto, error)) return false;
        break;
      case TipoCanal::PuertoSerie:
        if (!canal_.abrirPuertoSerie(numeroPuertoSerie(puerto), l.parametrosSerie, error)) return false;
        break;
      default:
        return true;  // a system printer is chosen at each block
    }
    return (ticket_.centro.dobleAltura != -1 || secuencia(ticket_.centro.dobleAlturaSi, conFinLinea, error)) &&
           (ticket_.centro.zumbador != -1 || secuencia(ticket_.centro.zumbadorSec, conFinLinea, error));
  }

  bool abrirConReintentos(const LineaTrabajo& l, RunTimeError& error) {
    for (;;) {
      RunTimeError fallo;
      if (abrirTicket(l, fallo)) return true;
      if (fallo.number == errors::kFileNotFound && ++reintentosApertura_ <= kMaximoReintentos) {
        platform::forms::blockingSleep(kEsperaReintentoMs);
      } else if (fallo.number == errors::kPathFileAccess) {
        avisoImpresora();
      } else {
        error = fallo;
        return false;
      }
    }
  }

  bool cerrarTicket(RunTimeError& error) {
    const Ticket& t = ticket_;
    if (t.tipo == TipoCanal::Ninguno) return true;
    if (!lineas(t.cierre.lineasAvance, error)) return false;
    if (t.tipo != TipoCanal::ImpresoraSistema) {
      // The paper is cut before double height is turned off; on a serial
      // port the cut has no line end.
      if (t.cierre.corte == -1 && !secuencia(t.cierre.secuenciaCorte, t.tipo == TipoCanal::PuertoDirecto, error))
        return false;
      if (t.centro.dobleAltura == -1 && !secuencia(t.centro.dobleAlturaNo, true, error)) return false;
    }
    return paso([&](RunTimeError& e) { return canal_.cerrarCanal(t.tipo, e); }, error);
  }

  bool cabeceraBloque(const LineaTrabajo& l, RunTimeError& error) {
    if (ticket_.tipo == TipoCanal::ImpresoraSistema &&
        !canal_.abrirImpresoraPorNombre(l.impresora, l.fuente, error))
      return false;
    if (!lineas(l.avancePrevio, error) || !linea(kBlancos, error)) return false;
    std::optional<std::string> nombreSalon;
    if (nombreSalon_ && l.salon != 0 && l.mesa != 0) {
      if (!primerValorTexto("SELECT * FROM Salones WHERE [Salón]=?", l.salon, "Descripción", nombreSalon, error))
        return false;
      if (!nombreSalon) nombreSalon = " ";
    }
    if (!linea(lineaSalonMesa(l.salon, l.mesa, numeroPedido_, nombreSalon), error)) return false;
    if (l.comensales > 0 && !linea(lineaComensales(l.comensales), error)) return false;
    if (disposicion_.nombresCamarero && (!linea(lineaCamarero(nombreCamareroFila_), error) || !linea("", error)))
      return false;
    return linea(cabeceraColumnas(disposicion_), error) && linea(separador(disposicion_), error);
  }

  void avisoSinImpresora() {
    platform::forms::msgBox("No hay impresora para el centro " + ticket_.descripcionCentro +
                                ": sus comandas quedan pendientes",
                            platform::forms::vbOKOnly, kNombreKotprint);
  }

  // ---- the print phase ----
  bool imprimirComandas(RunTimeError& error) {
    auto trabajo = transi_->openRecordset(kTrabajoOrdenado, error);
    if (!trabajo) return false;
    bool primerTicket = true;
    int16_t claveCentro = kSinClave, claveSalon = kSinClave, claveMesa = kSinClave, claveCurso = kSinClave;
    int32_t claveCamarero = kSinCamarero;
    while (!trabajo->eof()) {
      LineaTrabajo l;
      if (!leerLinea(*trabajo, l, error)) return false;
      if (l.orden > 6) {
        error = runTimeError(errors::kSubscriptOutOfRange);
        return false;
      }
      if (nombreCamarero_ == -1) {
        std::optional<std::string> nombre;
        if (!primerValorTexto("SELECT * FROM Camareros WHERE [Código]=?", l.camarero, "Nombre", nombre, error))
          return false;
        nombreCamareroFila_ = nombre.value_or("");
      }
      if (l.centro != claveCentro) {
        if (!primerTicket && !cerrarTicket(error)) return false;
        primerTicket = false;
        ticket_ = Ticket{};
        ticket_.descripcionCentro = l.descripcionCentro;
        if (!cargarCentro(l.centro, ticket_.centro, error) || !abrirConReintentos(l, error)) return false;
        if (ticket_.tipo == TipoCanal::Ninguno) avisoSinImpresora();
        claveCentro = l.centro;
        claveSalon = claveMesa = claveCurso = kSinClave;
      }
      if (ticket_.tipo == TipoCanal::Ninguno) {
        // Nowhere to print it: the line waits in the work table.
        if (!trabajo->moveNext(error)) return false;
        continue;
      }
      ticket_.cierre = DatosCierre{l.lineasAvance, l.corte, l.secuenciaCorte};
      if ((l.camarero != claveCamarero && nombreCamarero_ == -1) || l.mesa != claveMesa || l.salon != claveSalon) {
        if (!cabeceraBloque(l, error)) return false;
        claveMesa = l.mesa;
        claveSalon = l.salon;
        claveCurso = kSinClave;
        claveCamarero = l.camarero;
      }
      if (l.orden != claveCurso && l.orden > 0) {
        if (!linea(lineaCurso(l.orden), error)) return false;
        claveCurso = l.orden;
      }
      if (!linea(lineaPlato(disposicion_, textoUnidades(l.unidades, separadorDecimal_), l.plato, textoHora(l.hora),
                            l.camarero),
                 error))
        return false;
      if (!trabajo->deleteRecord(error) || !trabajo->moveNext(error)) return false;
    }
    return primerTicket || cerrarTicket(error);
  }

  std::string lineaComandos_;
  int16_t numeroPedido_ = 0;
  fs::path carpeta_;
  std::string servidorDatos_;
  char separadorDecimal_ = ',';
  std::unique_ptr<Database> transi_, datos_, servidor_;
  Disposicion disposicion_;
  bool nombreSalon_ = false;
  int16_t nombreCamarero_ = 0;
  std::string nombreCamareroFila_;
  int reintentosApertura_ = 0;
  Ticket ticket_;
  CanalImpresora canal_;
};

}  // namespace

int ejecutarKotprint(const std::string& lineaComandos) { return Ejecucion(lineaComandos).ejecutar(); }

}  // namespace kitchenprint
