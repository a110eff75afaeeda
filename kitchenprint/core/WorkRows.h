#pragma once
// The rows KOTPRINT prints from: a line of the work table, and the
// double-height and buzzer settings of its centre's own row.
#include <cstdint>
#include <optional>
#include <string>

#include "kitchenprint/core/DisenoTicket.h"
#include "platform/jet/Recordset.h"
#include "printchannel/SecuenciaControl.h"

namespace kitchenprint {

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
  std::string impresora, fuente;      // a Null device name reads as empty
  int16_t orden = 0, comensales = 0;  // Null diners read as 0
};

// A Null in any other column is error 94.
bool leerLineaTrabajo(const platform::jet::Recordset& rs, LineaTrabajo& l, RunTimeError& error);

struct DatosCentro {
  int16_t dobleAltura = 0, zumbador = 0;
  SecuenciaControl dobleAlturaSi, zumbadorSec, dobleAlturaNo;
};

// From the current row of `Centros de preparación`.
bool leerDatosCentro(const platform::jet::Recordset& rs, DatosCentro& centro, RunTimeError& error);

}  // namespace kitchenprint
