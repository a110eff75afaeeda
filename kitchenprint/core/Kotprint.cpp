#include "kitchenprint/core/Kotprint.h"

#include <QLocale>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "kitchenprint/core/Campos.h"
#include "kitchenprint/core/FilasCocina.h"
#include "kitchenprint/core/Mensajes.h"
#include "kitchenprint/core/TicketCocina.h"
#include "kitchenprint/core/TrasladoComandas.h"
#include "platform/codepage/Cp1252.h"
#include "platform/forms/BlockingSleep.h"
#include "platform/forms/MessageBox.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetErrors.h"
#include "platform/winpath/WinPath.h"
#include "printchannel/CanalImpresora.h"
#include "printchannel/PrimeraLinea.h"

namespace kitchenprint {

namespace fs = std::filesystem;
namespace errors = platform::errors;
using platform::errors::runTimeError;
using platform::jet::Database;
using platform::jet::DBEngine;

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

// The centre's port file is named by its description: only a plain file name
// in the program folder counts.
bool nombreDeArchivoSimple(std::string_view nombre) {
  return !nombre.empty() && nombre.find_first_of("/\\:") == std::string_view::npos &&
         nombre.find("..") == std::string_view::npos;
}

// The first field of RutaServidor, read as a comma-separated data field.
std::string primerCampo(const std::string& linea) {
  const size_t i = linea.find_first_not_of(" \t");
  if (i == std::string::npos) return {};
  if (linea[i] == '"') {
    const size_t fin = linea.find('"', i + 1);
    return linea.substr(i + 1, fin == std::string::npos ? std::string::npos : fin - i - 1);
  }
  std::string campo = linea.substr(i, linea.find_first_of(",\r", i) - i);
  while (!campo.empty() && (campo.back() == ' ' || campo.back() == '\t')) campo.pop_back();
  return campo;
}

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
    if (lineaComandos_.find_first_not_of(' ') == std::string::npos) return true;
    return Value(lineaComandos_).toInt16(numeroPedido_, error);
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
    servidorDatos_ = platform::cp1252::toUtf8(primerCampo(linea));
    return true;
  }

  bool arrancar(RunTimeError& error) {
    if (!leerNumeroPedido(error)) return false;
    carpeta_ = platform::winpath::programFolder();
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
    nombreSalon_ = nomSalon != 0;
    ticket_.emplace(canal_, Disposicion{omitirHora != 0, nombreCamarero_ != 0}, numeroPedido_,
                    QLocale().decimalPoint().front().toLatin1());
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

  // The first row's text column of a look-up on the server data; nothing without a row.
  bool buscarTexto(std::string_view consulta, int clave, std::string_view columna, std::optional<std::string>& out,
                   RunTimeError& error) {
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

  // ---- a new ticket ----
  bool cargarCentro(int16_t codigo, DatosCentro& centro, RunTimeError& error) {
    auto rs = datos_->openRecordset("SELECT * FROM [Centros de preparación] WHERE [Código]=?", {Value(codigo)}, error);
    if (!rs) return false;
    centro = DatosCentro{};  // a centre without a row prints without double height or buzzer
    return rs->eof() || leerDatosCentro(*rs, centro, error);
  }

  // The port file, then the channel and its start sequences.
  bool abrirTicket(const LineaTrabajo& l, RunTimeError& error) {
    std::string puerto = l.puerto;
    if (nombreDeArchivoSimple(l.descripcionCentro)) {
      const fs::path archivo = platform::winpath::inFolder(carpeta_, l.descripcionCentro);
      std::error_code ec;
      if (fs::is_regular_file(archivo, ec) && !leerPrimeraLinea(archivo, puerto, error)) return false;
    }
    return ticket_->abrir(puerto, l, error);
  }

  // A port that is not there is looked for again after a short wait, ten
  // times in a run; a printer that is off is reported until it answers.
  bool abrirConReintentos(const LineaTrabajo& l, RunTimeError& error) {
    for (;;) {
      RunTimeError fallo;
      if (abrirTicket(l, fallo)) return true;
      if (fallo.number == errors::kFileNotFound && ++reintentosApertura_ <= kMaximoReintentos) {
        platform::forms::blockingSleep(kEsperaReintentoMs);
      } else if (fallo.number == errors::kPathFileAccess) {
        ticket_->avisoImpresora();
      } else {
        error = fallo;
        return false;
      }
    }
  }

  bool nuevoTicket(const LineaTrabajo& l, RunTimeError& error) {
    DatosCentro centro;
    if (!cargarCentro(l.centro, centro, error)) return false;
    ticket_->empezar(l.descripcionCentro, centro);
    if (!abrirConReintentos(l, error)) return false;
    if (ticket_->tipo() == TipoCanal::Ninguno)
      platform::forms::msgBox(
          "No hay impresora para el centro " + l.descripcionCentro + ": sus comandas quedan pendientes",
          platform::forms::vbOKOnly, kNombreKotprint);
    return true;
  }

  bool cabeceraBloque(const LineaTrabajo& l, RunTimeError& error) {
    std::optional<std::string> nombreSalon;
    if (nombreSalon_ && l.salon != 0 && l.mesa != 0) {
      if (!buscarTexto("SELECT * FROM Salones WHERE [Salón]=?", l.salon, "Descripción", nombreSalon, error))
        return false;
      if (!nombreSalon) nombreSalon = " ";
    }
    return ticket_->cabeceraBloque(l, nombreSalon, nombreCamareroFila_, error);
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
      if (!leerLineaTrabajo(*trabajo, l, error)) return false;
      if (l.orden > 6) {
        error = runTimeError(errors::kSubscriptOutOfRange);
        return false;
      }
      if (nombreCamarero_ == -1) {
        std::optional<std::string> nombre;
        if (!buscarTexto("SELECT * FROM Camareros WHERE [Código]=?", l.camarero, "Nombre", nombre, error)) return false;
        nombreCamareroFila_ = nombre.value_or("");
      }
      if (l.centro != claveCentro) {
        if (!primerTicket && !ticket_->cerrar(error)) return false;
        primerTicket = false;
        if (!nuevoTicket(l, error)) return false;
        claveCentro = l.centro;
        claveSalon = claveMesa = claveCurso = kSinClave;
      }
      if (ticket_->tipo() == TipoCanal::Ninguno) {
        // Nowhere to print it: the line waits in the work table.
        if (!trabajo->moveNext(error)) return false;
        continue;
      }
      ticket_->anotarCierre(l);
      if ((l.camarero != claveCamarero && nombreCamarero_ == -1) || l.mesa != claveMesa || l.salon != claveSalon) {
        if (!cabeceraBloque(l, error)) return false;
        claveMesa = l.mesa;
        claveSalon = l.salon;
        claveCurso = kSinClave;
        claveCamarero = l.camarero;
      }
      if (l.orden != claveCurso && l.orden > 0) {
        if (!ticket_->curso(l.orden, error)) return false;
        claveCurso = l.orden;
      }
      if (!ticket_->plato(l, error) || !trabajo->deleteRecord(error) || !trabajo->moveNext(error)) return false;
    }
    return primerTicket || ticket_->cerrar(error);
  }

  std::string lineaComandos_;
  int16_t numeroPedido_ = 0;
  fs::path carpeta_;
  std::string servidorDatos_;
  std::unique_ptr<Database> transi_, datos_, servidor_;
  bool nombreSalon_ = false;
  int16_t nombreCamarero_ = 0;
  std::string nombreCamareroFila_;
  int reintentosApertura_ = 0;
  CanalImpresora canal_;
  std::optional<TicketCocina> ticket_;
};

}  // namespace

int ejecutarKotprint(const std::string& lineaComandos) { return Ejecucion(lineaComandos).ejecutar(); }

}  // namespace kitchenprint
