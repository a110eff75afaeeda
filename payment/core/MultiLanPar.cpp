/*
 * Holds the built-in Spanish help texts and display lines and lets Lang.ini replace them. The
 * constructor resolves them once into the object's arrays; the getters then only check the index
 * and copy a string out. A change to Lang.ini therefore shows only in an object created
 * afterwards.
 */
#include "payment/core/MultiLanPar.h"

#include "payment/core/ModIdi.h"

namespace lumo {

namespace {

// These headers are shared by several fields as defaults only. Each field still has its own
// Header_n key, so a replacement in Lang.ini has to be given for each field of the group.
const char* const kAntiTheft =
    "Protección anti-robo: Permite limitar, en un periodo de tiempo, un importe máximo en pagos.";
const char* const kChangeProtection =
    "Protección de cambio: Permite limitar la aceptación de billetes para proteger la disponibilidad de cambio.";
const char* const kOneCent = "Permitir pagar 1 céntimo de más para reducir el número de monedas del cambio.";

struct HelpDefault {
  const char* info;
  const char* header;
};

// The position in the table is the n of Info_n and Header_n, so moving an entry would pair it with
// another field's Lang.ini texts. The constructor indexes it by the size of info_, so the two
// lengths must agree. Line breaks are real CR LF here; in Lang.ini they are written "/CRLF/".
const HelpDefault kHelp[12] = {
    {"Importe máximo permitido (sin céntimos).", kAntiTheft},
    {"Duración del intervalo de tiempo en minutos.", kAntiTheft},
    {"1 = Activar, 0 = Desactivar.", kChangeProtection},
    {"Valor mínimo del Billete para activar la protección (sin céntimos).", kChangeProtection},
    {"Porcentaje sobre el cambio total a partir del cual se activara la protección.", kChangeProtection},
    {"En caso de detectar un cambio superior al permitido, rechazar el billete automaticamente.\r\n"
     "1 = Automatico, 0 = Manual (se pedirá confirmación)",
     kChangeProtection},
    {"Si durante una operación, se supera el tiempo especificado en SEGUNDOS sin actividad, se permite abortar la "
     "operación (0 = Desactivado).",
     "Límite de tiempo de inactividad."},
    {"Avisar si un cambio va a devolver mas monedas de las indicadas.", "Optimización de monedas en cambio."},
    {"Importe mínimo de la venta para activar la optimización (sin céntimos).", kOneCent},
    {"Número de monedas de cambio necesario para activar la optimización.", kOneCent},
    {"Mandar directamente a cajón los billetes a partir del billete indicado.\r\n"
     "0 = Desactivado, n = Número de billete a partir del cual se mandaran todos a cajón.",
     "Optimización introducción de billetes en cobros."},
    {"Tiempo de espera en segundos para terminar operaciones.\r\n"
     "Indica cuantos segundos estará la luz del cajetín de devolución de monedas encendida.",
     "Optimización velocidad operaciones."},
};

// Display codes 2..32 (24 has none).
const char* const kDisplay[33] = {
    nullptr,
    nullptr,
    "C,Iniciando  Sistema",
    "C,Configurando Sistema",
    "C,INTRODUCIR IMPORTE",
    "C,ERROR EN EL SISTEMA",
    "C,--------------------",
    "C,Actualizando sistema",
    "C,FUERA DE SERVICIO",
    "C,Limpiando validador",
    "C,...Espere...",
    "C,- NO DISPONIBLE -",
    "C,Comprobando estado",
    "C,Cerrando sistema....",
    "C,Cerrando puertos....",
    "C,....OCURRIó UN ERROR",
    "C, ",
    "L,A PAGAR:",
    "L,PAGADO :",
    "L,IMPORTE INTRODUCIDO:",
    "C,Terminal ocupado",
    "C,por  el operador",
    "C,¡ATENCIóN!",
    "C,-BILLETE ATASCADO-",
    nullptr,
    "C,-TERMINAL BLOQUEADO-",
    "L,A DEVOLVER:",
    "L,DEVUELTO  :",
    "C,- RECOGER IMPORTE -",
    "L,Euro",
    "C,Terminal detenido",
    "C,temporalmente",
    "C,Terminal activo",
};

// A negative index is refused before the cast to an unsigned type, and N itself is the first one
// too high: 33 gives "" for the display lines.
template <std::size_t N>
std::string at(const std::array<std::string, N>& texts, std::int16_t index) {
  return index >= 0 && std::size_t(index) < N ? texts[std::size_t(index)] : std::string();
}

}  // namespace

MultiLanPar::MultiLanPar() {
  // One loop serves both arrays, as info_ and header_ have the same length.
  for (std::size_t i = 0; i < info_.size(); ++i) {
    info_[i] = TextSeccio("CLSMULTILANPAR", "Info_" + std::to_string(i), kHelp[i].info);
    header_[i] = TextSeccio("CLSMULTILANPAR", "Header_" + std::to_string(i), kHelp[i].header);
  }
  // Set directly, so an entry 1 in section DSP has no effect, and the text keeps its own length
  // instead of being padded to 20.
  display_[1] = "TILLWARDEN";
  // A code without a default is skipped, even if Lang.ini has an entry for it; a null pointer must
  // not reach the std::string parameter. Code 16, whose default text is blank, still becomes a
  // full line of 20 blanks, which differs from the empty text of code 24.
  for (std::size_t n = 2; n < display_.size(); ++n)
    if (kDisplay[n]) display_[n] = LiniaDisplay(std::int16_t(n), kDisplay[n]);
}

std::string MultiLanPar::GetTextInfo(std::int16_t Index) const { return at(info_, Index); }
std::string MultiLanPar::GetTextHeader(std::int16_t Index) const { return at(header_, Index); }
std::string MultiLanPar::GetTextDisplay(std::int16_t Index) const { return at(display_, Index); }

}  // namespace lumo
