#include "kitchenprint/core/FilasCocina.h"

#include "kitchenprint/core/Campos.h"

namespace kitchenprint {

bool leerLineaTrabajo(const Recordset& rs, LineaTrabajo& l, RunTimeError& e) {
  return entero16(rs, "Centro", l.centro, e) && entero16(rs, "Salón", l.salon, e) && entero16(rs, "Mesa", l.mesa, e) &&
         texto(rs, "Descripción centro", l.descripcionCentro, e) && texto(rs, "Puerto impresora", l.puerto, e) &&
         texto(rs, "Parametros serie", l.parametrosSerie, e) && entero16(rs, "Nº líneas avance", l.lineasAvance, e) &&
         entero16(rs, "AvancePrevioAImpresion", l.avancePrevio, e) && entero16(rs, "Corte automático", l.corte, e) &&
         secuencia(rs, "Secuencia corte", l.secuenciaCorte, e) && texto(rs, "Descripción plato", l.plato, e) &&
         real(rs, "Unidades", l.unidades, e) && entero16(rs, "Camarero", l.camarero, e) &&
         horaMinutos(rs, "Hora", l.hora, e) && entero16(rs, "Impresión directa al puerto", l.directa, e) &&
         textoONulo(rs, "Impresora", l.impresora, e) && texto(rs, "Fuente", l.fuente, e) &&
         entero16(rs, "Orden servicio", l.orden, e) && entero16ONulo(rs, "Comensales", 0, l.comensales, e);
}

bool leerDatosCentro(const Recordset& rs, DatosCentro& c, RunTimeError& e) {
  return entero16(rs, "DobleAltura", c.dobleAltura, e) && entero16(rs, "AperturaZumbador", c.zumbador, e) &&
         secuencia(rs, "Secuencia DobleAltura", c.dobleAlturaSi, e) &&
         secuencia(rs, "Secuencia AperturaZumbador", c.zumbadorSec, e) &&
         secuencia(rs, "Secuencia DesactivaDobleAltura", c.dobleAlturaNo, e);
}

}  // namespace kitchenprint
