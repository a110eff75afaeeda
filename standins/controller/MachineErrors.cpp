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

constexpr Wording kWordings[] = {
    {kErrMaxPayout, "Bloqueo de seguridad. MaxPayout excedido", "Security blocking, MaxPayout exceeded"},
    {kErrCoinCashBoxFull, "Límite de capacidad del cajón de monedas excedido", "Coin CASHBOX limit exceeded"},
    {kErrNoteCashBoxFull, "Cajón de recaudación de billetes lleno", "Note CASHBOX limit exceeded"},
    {kErrCoinNotFound, "Tiempo excedido para encontrar las monedas necesarias para efectuar el pago. Reintente el pago",
     "Coins not found during pay out"},
    {kErrNoteNotVerified, "Error al verificar el valor del billete al efectuar el pago. Reintente el pago",
     "Note reverse validation fail"},
    {kErrNotEnough, "No hay importe suficiente para realizar el pago", "Not enought amount to pay"},
    {kErrDeviceId, "Valor de Device_ID no soportado", "Invalid value [Device_ID]"},
    {kErrNotEnabled, "El dispositivo no está habilitado. No se puede procesar el comando",
     "Device not enabled. Command cannot be processed"},
    {kErrNotIdle, "Dispositivo no disponible. No se puede procesar el comando",
     "Device not idle. Command cannot be processed"},
    {kErrInvalidValue, "Valor no soportado", "Invalid Value"},
    {kErrListLengths, "Valores no soportados: número de denominaciones y valores distintos",
     "Invalid Values. Distinct number of denominations and values"},
    {kErrUnexpected, "Se produjo un error inesperado al ejecutar el comando", "Unexpected error"},
    {kErrNotExact, "No se puede pagar la cantidad exacta.", "Cannot pay the exact amount"},
    {kErrCountryCode, "Código de pais no soportado", "Country Code not supported"},
    {kErrPayoutTimeout, "Tiempo de pago excedido", "Pay out timeout"},
};

}  // namespace

std::string machineErrorText(int error, int language) {
  const auto* wording =
      std::find_if(std::begin(kWordings), std::end(kWordings), [error](const Wording& w) { return w.error == error; });
  if (wording == std::end(kWordings)) return "Error " + std::to_string(error);
  return language == kLanguageEnglish ? wording->english : wording->spanish;
}

}  // namespace standins::controller
