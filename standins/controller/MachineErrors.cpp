/*
 * Finds the text for a machine error in one constant table, where each row pairs an error code
 * with a Spanish and an English wording. The function keeps no state: it searches the rows by
 * code, falls back to a numbered text for a code without a row, and otherwise lets the language
 * choose the column.
 */
#include "standins/controller/MachineErrors.h"

#include <algorithm>
#include <iterator>

namespace standins::controller {

namespace {

struct Wording {
  int error;
  const char* spanish;
  const char* english;
};

// Each code needs a single row: the search stops at the first match, so a second row for the same
// code would never be read. Both texts must be filled in, since the chosen one becomes a
// std::string, which cannot be built from a null pointer.
constexpr Wording kWordings[] = {
    {wire::kErrMaxPayout, "Bloqueo de seguridad. MaxPayout excedido", "Security blocking, MaxPayout exceeded"},
    {wire::kErrCoinCashBoxFull, "Límite de capacidad del cajón de monedas excedido", "Coin CASHBOX limit exceeded"},
    {wire::kErrNoteCashBoxFull, "Cajón de recaudación de billetes lleno", "Note CASHBOX limit exceeded"},
    {wire::kErrCoinNotFound,
     "Tiempo excedido para encontrar las monedas necesarias para efectuar el pago. Reintente el pago",
     "Coins not found during pay out"},
    {wire::kErrNoteNotVerified, "Error al verificar el valor del billete al efectuar el pago. Reintente el pago",
     "Note reverse validation fail"},
    {wire::kErrNotEnough, "No hay importe suficiente para realizar el pago", "Not enought amount to pay"},
    {wire::kErrDeviceId, "Valor de Device_ID no soportado", "Invalid value [Device_ID]"},
    {wire::kErrNotEnabled, "El dispositivo no está habilitado. No se puede procesar el comando",
     "Device not enabled. Command cannot be processed"},
    {wire::kErrNotIdle, "Dispositivo no disponible. No se puede procesar el comando",
     "Device not idle. Command cannot be processed"},
    {wire::kErrInvalidValue, "Valor no soportado", "Invalid Value"},
    {wire::kErrListLengths, "Valores no soportados: número de denominaciones y valores distintos",
     "Invalid Values. Distinct number of denominations and values"},
    {wire::kErrUnexpected, "Se produjo un error inesperado al ejecutar el comando", "Unexpected error"},
    {wire::kErrNotExact, "No se puede pagar la cantidad exacta.", "Cannot pay the exact amount"},
    {wire::kErrCountryCode, "Código de pais no soportado", "Country Code not supported"},
    {wire::kErrPayoutTimeout, "Tiempo de pago excedido", "Pay out timeout"},
};

}  // namespace

std::string machineErrorText(int error, int language) {
  const auto* wording =
      std::find_if(std::begin(kWordings), std::end(kWordings), [error](const Wording& w) { return w.error == error; });
  // This comes before any use of wording, which points past the last row when nothing matched. The
  // fallback is the same in both languages.
  if (wording == std::end(kWordings)) return "Error " + std::to_string(error);
  return language == kLanguageEnglish ? wording->english : wording->spanish;
}

}  // namespace standins::controller
