#include "kitchenprint/core/WorkRows.h"

#include "kitchenprint/core/ColumnValues.h"

namespace kitchenprint {

bool readWorkLine(const Recordset& rs, WorkLine& l, RunTimeError& e) {
  if (!(readInt16(rs, "Centro", l.centre, e) && readInt16(rs, "Salón", l.room, e) &&
        readInt16(rs, "Mesa", l.table, e) && readText(rs, "Descripción centro", l.centreDescription, e) &&
        readText(rs, "Puerto impresora", l.port, e) && readText(rs, "Parametros serie", l.serialSettings, e) &&
        readInt16(rs, "Nº líneas avance", l.feedAfter, e) && readInt16(rs, "AvancePrevioAImpresion", l.feedBefore, e) &&
        readInt16(rs, "Corte automático", l.cut, e) && readSequence(rs, "Secuencia corte", l.cutSequence, e) &&
        readText(rs, "Descripción plato", l.dish, e) && readDouble(rs, "Unidades", l.units, e) &&
        readInt16(rs, "Camarero", l.waiter, e) && readTimeOfDay(rs, "Hora", l.time, e) &&
        readInt16(rs, "Impresión directa al puerto", l.direct, e) && readTextOrNull(rs, "Impresora", l.printer, e) &&
        readText(rs, "Fuente", l.font, e) && readInt16(rs, "Orden servicio", l.course, e) &&
        readInt16OrNull(rs, "Comensales", 0, l.diners, e)))
    return false;
  if (l.course > 6) {
    e = platform::errors::runTimeError(platform::errors::kSubscriptOutOfRange);
    return false;
  }
  return true;
}

bool readCentreSettings(const Recordset& rs, CentreSettings& c, RunTimeError& e) {
  return readInt16(rs, "DobleAltura", c.doubleHeight, e) && readInt16(rs, "AperturaZumbador", c.buzzer, e) &&
         readSequence(rs, "Secuencia DobleAltura", c.doubleHeightOn, e) &&
         readSequence(rs, "Secuencia AperturaZumbador", c.buzzerSequence, e) &&
         readSequence(rs, "Secuencia DesactivaDobleAltura", c.doubleHeightOff, e);
}

}  // namespace kitchenprint
