#include "kitchenprint/core/TrasladoComandas.h"

#include <array>
#include <string_view>

#include "kitchenprint/core/Campos.h"

namespace kitchenprint {

using platform::jet::Database;

namespace {

// Columns 1 to 25 of both line tables, in their order; `Nº registro` is the
// work table's own.
constexpr std::array<std::string_view, 25> kColumnasLinea = {"Centro",
                                                             "Salón",
                                                             "Mesa",
                                                             "Plato",
                                                             "Descripción centro",
                                                             "Puerto impresora",
                                                             "Parametros serie",
                                                             "Nº líneas avance",
                                                             "Corte automático",
                                                             "Secuencia corte 1",
                                                             "Secuencia corte 2",
                                                             "Secuencia corte 3",
                                                             "Secuencia corte 4",
                                                             "Secuencia corte 5",
                                                             "Descripción plato",
                                                             "Unidades",
                                                             "Camarero",
                                                             "Hora",
                                                             "Impresión directa al puerto",
                                                             "Impresora",
                                                             "NumImpre",
                                                             "Fuente",
                                                             "Orden servicio",
                                                             "AvancePrevioAImpresion",
                                                             "Comensales"};

// The centre's printer columns, which a repeated copy takes from its target.
constexpr std::array<std::string_view, 14> kColumnasImpresora = {"Puerto impresora",
                                                                 "Parametros serie",
                                                                 "Nº líneas avance",
                                                                 "Corte automático",
                                                                 "Secuencia corte 1",
                                                                 "Secuencia corte 2",
                                                                 "Secuencia corte 3",
                                                                 "Secuencia corte 4",
                                                                 "Secuencia corte 5",
                                                                 "Impresión directa al puerto",
                                                                 "Impresora",
                                                                 "NumImpre",
                                                                 "Fuente",
                                                                 "AvancePrevioAImpresion"};

// What a repeated copy keeps of the line.
constexpr std::array<std::string_view, 9> kColumnasDeLaLinea = {
    "Salón", "Mesa", "Plato", "Descripción plato", "Unidades", "Camarero", "Hora", "Orden servicio", "Comensales"};

constexpr std::array<std::string_view, 3> kColumnasRepeticion = {"RepetirEnCentro", "RepetirEnCentro2",
                                                                 "RepetirEnCentro3"};

constexpr const char* kCentroPorCodigo = "SELECT * FROM [Centros de preparación] WHERE [Código]=?";

bool copiar(const Recordset& desde, std::string_view columnaDesde, Recordset& hacia, std::string_view columnaHacia,
            RunTimeError& error) {
  Value v;
  return desde.field(columnaDesde, v, error) && hacia.setField(columnaHacia, std::move(v), error);
}

bool repetirLinea(const Recordset& linea, int16_t codigo, Recordset& trabajo, Database& datos, RunTimeError& error) {
  auto destino = datos.openRecordset(kCentroPorCodigo, {Value(codigo)}, error);
  if (!destino) return false;
  if (destino->eof()) return true;  // no such centre: no copy
  if (!trabajo.addNew(error) || !trabajo.setField("Centro", Value(codigo), error) ||
      !copiar(*destino, "Descripción", trabajo, "Descripción centro", error))
    return false;
  for (auto columna : kColumnasImpresora)
    if (!copiar(*destino, columna, trabajo, columna, error)) return false;
  for (auto columna : kColumnasDeLaLinea)
    if (!copiar(linea, columna, trabajo, columna, error)) return false;
  return trabajo.update(error);
}

}  // namespace

bool trasladarComandas(Recordset& comancenpre, Recordset& trabajo, Database& datos, RunTimeError& error) {
  while (!comancenpre.eof()) {
    if (!trabajo.addNew(error)) return false;
    for (auto columna : kColumnasLinea)
      if (!copiar(comancenpre, columna, trabajo, columna, error)) return false;
    if (!trabajo.update(error)) return false;

    int16_t centro = 0;
    if (!entero16(comancenpre, "Centro", centro, error)) return false;
    auto propio = datos.openRecordset(kCentroPorCodigo, {Value(centro)}, error);
    if (!propio) return false;
    if (!propio->eof()) {
      for (auto columna : kColumnasRepeticion) {
        Value valor;
        if (!propio->field(columna, valor, error)) return false;
        if (!valor.isNumeric()) continue;  // Null, empty or a word: no repetition
        int16_t codigo = 0;
        if (!valor.toInt16(codigo, error) || !repetirLinea(comancenpre, codigo, trabajo, datos, error)) return false;
      }
    }
    if (!comancenpre.deleteRecord(error) || !comancenpre.moveNext(error)) return false;
  }
  return true;
}

}  // namespace kitchenprint
