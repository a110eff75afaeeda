/*
 * Creates the invoice layout and printer list databases, with most of the invoice SQL generated
 * from lists of item names. For the header, body and footer there is a POS table of coordinates
 * and a Datos table of values, whose columns share the item names. placesTable writes the first
 * kind and valuesTable the second, and createDatabase then runs the finished statements on the new
 * file.
 */
#include "standins/posdb/PrintingSchema.h"

#include <string>
#include <vector>

#include "standins/posdb/NewDatabase.h"

namespace standins::posdb {

namespace {

// "CREATE TABLE name (c1X type, c1Y type, ...)" for items placed at X and Y,
// or at X alone.
std::string placesTable(const char* table, const std::vector<const char*>& items, const char* type, bool withY) {
  std::string sql = std::string("CREATE TABLE ") + table + " (";
  for (size_t i = 0; i < items.size(); ++i) {
    // With Y, the items Mesa and Camarero as INTEGER give "MesaX INTEGER, MesaY INTEGER, CamareroX
    // INTEGER, CamareroY INTEGER". An empty list would give "()", which SQLite rejects.
    sql += std::string(i ? ", " : "") + items[i] + "X " + type;
    if (withY) sql += std::string(", ") + items[i] + "Y " + type;
  }
  return sql + ")";
}

// Writes each pair as name and type, so {"Mesa", "INTEGER"} becomes "Mesa INTEGER". Names go in
// unquoted and must be plain identifiers.
std::string valuesTable(const char* table, const std::vector<std::pair<const char*, const char*>>& columns) {
  std::string sql = std::string("CREATE TABLE ") + table + " (";
  for (size_t i = 0; i < columns.size(); ++i)
    sql += std::string(i ? ", " : "") + columns[i].first + " " + columns[i].second;
  return sql + ")";
}

// Feeds only POSCabecera, as 12 items with X and Y, 24 columns. The typed list in
// createDatImprefac repeats these names, so a new header item has to be added in both places.
const std::vector<const char*> kHeader = {"NumeroFactura", "Fecha",     "Hora",      "CodigoCliente",
                                          "NombreCliente", "NIF",       "Direccion", "Poblacion",
                                          "CodigoPostal",  "Provincia", "Mesa",      "Camarero"};
const std::vector<const char*> kBody = {"Referencia", "Descripcion", "Cantidad", "Precio", "Importe"};
const std::vector<const char*> kFooter = {"BaseImponible1",     "PorCeIVA1",     "CuotaIVA1",         "TotalConIVA1",
                                          "BaseImponible2",     "PorCeIVA2",     "CuotaIVA2",         "TotalConIVA2",
                                          "TotalBaseImponible", "TotalCuotaIVA", "TotalFacturaConIVA"};

}  // namespace

bool createDatImprefac(const std::filesystem::path& folder, platform::errors::RunTimeError& error) {
  const std::vector<std::pair<const char*, const char*>> header = {
      {"NumeroFactura", "TEXT"}, {"Fecha", "DATETIME"}, {"Hora", "DATETIME"},  {"CodigoCliente", "INTEGER"},
      {"NombreCliente", "TEXT"}, {"NIF", "TEXT"},       {"Direccion", "TEXT"}, {"Poblacion", "TEXT"},
      {"CodigoPostal", "TEXT"},  {"Provincia", "TEXT"}, {"Mesa", "INTEGER"},   {"Camarero", "INTEGER"}};
  // Body and footer values are all TEXT, so their columns come straight from the lists that also
  // name the positions and cannot drift apart from them.
  std::vector<std::pair<const char*, const char*>> lines, footer;
  for (const char* c : kBody) lines.emplace_back(c, "TEXT");
  for (const char* c : kFooter) footer.emplace_back(c, "TEXT");
  return createDatabase(folder / "DATImprefac.MDB",
                        {"CREATE TABLE PosicionCuerpo (ComienzoCuerpo INTEGER, NumLineasCuerpo INTEGER)",
                         "CREATE TABLE ImpresoraSeleccionada (NumImpreSel INTEGER)",
                         "CREATE TABLE FuenteSel (NombreFont TEXT, [TamañoFont] INTEGER)",
                         placesTable("POSCabecera", kHeader, "INTEGER", true), valuesTable("DatosCabecera", header),
                         placesTable("POSLineas", kBody, "REAL", false), valuesTable("DatosLineas", lines),
                         placesTable("POSPie", kFooter, "REAL", true), valuesTable("DatosPie", footer)},
                        error);
}

bool createDatImpres(const std::filesystem::path& folder, platform::errors::RunTimeError& error) {
  // Both tables carry NumImpre, but no key or constraint ties them: duplicates and fonts of an
  // unlisted printer are accepted.
  return createDatabase(folder / "DATImpres.MDB",
                        {"CREATE TABLE ListaImpresoras (NumImpre INTEGER, NomImpre TEXT)",
                         "CREATE TABLE ListaFuentes (NumImpre INTEGER, NomFuente TEXT)"},
                        error);
}

}  // namespace standins::posdb
