/*
 * Creates the two databases of a point-of-sale folder by handing createDatabase a list of SQL
 * statements for each. The larger table definitions are put together from shared text: one column
 * list serves the kitchen lines in both files, and a loop writes the numbered columns of the
 * preparation centres. Statements run in list order, so a table must be created before the row
 * that goes into it.
 */
#include "standins/posdb/PosSchema.h"

#include <string>

#include "standins/posdb/NewDatabase.h"
#include "standins/posdb/RoomTables.h"

namespace standins::posdb {

namespace {

// Holds both parentheses, so only "CREATE TABLE name " goes in front. A column changed here
// changes in Comancenpre and TransiComancenpre alike, while each table still numbers its own [Nº
// registro].
const char* const kLineColumns =
    "([Centro] INTEGER, [Salón] INTEGER, [Mesa] INTEGER, [Plato] INTEGER, [Descripción centro] TEXT, "
    "[Puerto impresora] TEXT, [Parametros serie] TEXT, [Nº líneas avance] INTEGER, [Corte automático] INTEGER, "
    "[Secuencia corte 1] INTEGER, [Secuencia corte 2] INTEGER, [Secuencia corte 3] INTEGER, "
    "[Secuencia corte 4] INTEGER, [Secuencia corte 5] INTEGER, [Descripción plato] TEXT, [Unidades] REAL, "
    "[Camarero] INTEGER, [Hora] TEXT, [Impresión directa al puerto] INTEGER, [Impresora] TEXT, "
    "[NumImpre] INTEGER, [Fuente] TEXT, [Orden servicio] INTEGER, [AvancePrevioAImpresion] INTEGER, "
    "[Comensales] INTEGER, [Nº registro] INTEGER PRIMARY KEY AUTOINCREMENT)";

std::string centresTable() {
  std::string sql =
      "CREATE TABLE [Centros de preparación] ([Código] INTEGER, [Descripción] TEXT, [Puerto impresora] TEXT, "
      "[Parametros serie] TEXT, [Nº líneas avance] INTEGER, [Corte automático] INTEGER, "
      "[Impresión directa al puerto] INTEGER, [Impresora] TEXT, [NumImpre] INTEGER, [Fuente] TEXT, "
      "[AvancePrevioAImpresion] INTEGER, RepetirEnCentro, RepetirEnCentro2, RepetirEnCentro3, "
      "[DobleAltura] INTEGER, [AperturaZumbador] INTEGER, [Imprimir] INTEGER, [NotificarCambiosMesa] INTEGER";
  // Adds 4 x 5 = 20 columns, from [Secuencia corte 1] to [Secuencia AperturaZumbador 5]. Each
  // brings its own leading comma, so the fixed list above must end without one.
  for (const char* prefix :
       {"Secuencia corte", "Secuencia DobleAltura", "Secuencia DesactivaDobleAltura", "Secuencia AperturaZumbador"})
    for (int i = 1; i <= 5; ++i) sql += std::string(", [") + prefix + " " + std::to_string(i) + "] INTEGER";
  return sql + ")";
}

}  // namespace

bool createPosDatabases(const std::filesystem::path& folder, platform::errors::RunTimeError& error) {
  // PXTransi.MDB is attempted only once PXDatos.MDB is complete; if the second fails, the first
  // stays in the folder.
  return createDatabase(folder / "PXDatos.MDB",
                        {std::string("CREATE TABLE Comancenpre ") + kLineColumns, centresTable(),
                         "CREATE TABLE [Datos configuración] ([Empresa] INTEGER, [OmitirHoraCenPre] INTEGER, "
                         "[NomSalonEnKOTPRINT] INTEGER, [ImprimirNombreCamareroEnCentros] INTEGER)",
                         "INSERT INTO [Datos configuración] VALUES (1, 0, 0, 0)",
                         "CREATE TABLE Camareros ([Código] INTEGER, [Nombre] TEXT)",
                         "CREATE TABLE Salones ([Salón] INTEGER, [Descripción] TEXT)", kSalonesDefTable, kMesasTable},
                        error) &&
         createDatabase(
             folder / "PXTransi.MDB",
             {std::string("CREATE TABLE TransiComancenpre ") + kLineColumns,
              "CREATE TABLE Transit_Notifica_TableSwap ([Hora] TEXT, [MesaOrigen] INTEGER, [SalonOrigen] INTEGER, "
              "[MesaDestino] INTEGER, [SalonDestino] INTEGER)"},
             error);
}

}  // namespace standins::posdb
