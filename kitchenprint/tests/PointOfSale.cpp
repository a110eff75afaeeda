/*
 * Builds the two databases the tests work on and fills them row by row. The add methods turn a
 * struct into column and value pairs, insert makes a parameterised statement of them, and execute
 * runs it and reports a failure to the test. Centres are also kept in memory, so that a line added
 * later can copy their printer columns. Most data goes to the datos file, while table changes and
 * work-table lines go to the transi file.
 */
#include "kitchenprint/tests/PointOfSale.h"

#include <gtest/gtest.h>

#include "standins/posdb/PosSchema.h"

namespace kitchenprint::testing {

namespace {

// Appends five columns numbered from 1, so "Secuencia corte" gives "Secuencia corte 1" to
// "Secuencia corte 5". The list needs at least five values, nulls included, because at() throws on
// a shorter one.
void sequence(Row& row, const std::string& prefix, const std::vector<Value>& values) {
  for (size_t i = 0; i < 5; ++i) row.emplace_back(prefix + " " + std::to_string(i + 1), values.at(i));
}

// These columns have the same names in the centres table and in both line tables, so addCentre and
// addLine share them.
Row printerColumns(const Centre& c) {
  Row f = {{"Puerto impresora", c.port},
           {"Parametros serie", c.serialSettings},
           {"Nº líneas avance", c.feedAfter},
           {"Corte automático", c.cut},
           {"Impresión directa al puerto", c.direct},
           {"Impresora", c.printer},
           {"NumImpre", c.numImpre},
           {"Fuente", c.font},
           {"AvancePrevioAImpresion", c.feedBefore}};
  sequence(f, "Secuencia corte", c.cutSequence);
  return f;
}

}  // namespace

PointOfSale::PointOfSale(const std::filesystem::path& folder) : folder_(folder) {
  platform::jet::RunTimeError error;
  // The files have to be created before the two connections below can open them.
  EXPECT_TRUE(standins::posdb::createPosDatabases(folder, error)) << error.description;
  datos_ = platform::jet::DBEngine::openDatabase(datosFile(), error);
  transi_ = platform::jet::DBEngine::openDatabase(transiFile(), error);
  EXPECT_TRUE(datos_ && transi_) << error.description;
}

void PointOfSale::execute(platform::jet::Database& db, const std::string& sql, const std::vector<Value>& values) {
  platform::jet::RunTimeError error;
  // A fatal assertion leaves only this function; the calling helper and the test carry on with the
  // failure recorded.
  ASSERT_TRUE(db.execute(sql, values, error)) << sql << ": " << error.description;
}

// Columns "Salón" and "Descripción" become "[Salón], [Descripción]" with "?, ?" as marks. The
// brackets are needed for names with spaces, and names and values must stay in the same order, as
// the marks are matched by position.
void PointOfSale::insert(platform::jet::Database& db, const std::string& table, const Row& row) {
  std::string names, marks;
  std::vector<Value> values;
  for (const auto& [column, value] : row) {
    names += (names.empty() ? "[" : ", [") + column + "]";
    marks += marks.empty() ? "?" : ", ?";
    values.push_back(value);
  }
  execute(db, "INSERT INTO [" + table + "] (" + names + ") VALUES (" + marks + ")", values);
}

void PointOfSale::addCentre(const Centre& c) {
  // Remembered for addLine, which looks here and not in the table. A centre inserted by other
  // means would be unknown to it.
  centres_[c.code] = c;
  Row f = printerColumns(c);
  f.insert(f.end(), {{"Código", c.code},
                     {"Descripción", c.description},
                     {"RepetirEnCentro", c.repeat[0]},
                     {"RepetirEnCentro2", c.repeat[1]},
                     {"RepetirEnCentro3", c.repeat[2]},
                     {"DobleAltura", c.doubleHeight},
                     {"AperturaZumbador", c.buzzer},
                     {"Imprimir", c.print},
                     {"NotificarCambiosMesa", c.notify}});
  sequence(f, "Secuencia DobleAltura", c.doubleHeightOn);
  sequence(f, "Secuencia DesactivaDobleAltura", c.doubleHeightOff);
  sequence(f, "Secuencia AperturaZumbador", c.buzzerSequence);
  insert(*datos_, "Centros de preparación", f);
}

void PointOfSale::addLine(const Line& l, bool inWorkTable) {
  const auto it = centres_.find(l.centre);
  // A line whose centre was not added gets the printer columns of a default Centre and the
  // description "Sin centro", so tests can have lines without a centre row.
  Row f = it != centres_.end() ? printerColumns(it->second) : printerColumns(Centre{});
  f.insert(f.end(), {{"Centro", l.centre},
                     {"Salón", l.room},
                     {"Mesa", l.table},
                     {"Plato", l.dish},
                     {"Descripción centro", it != centres_.end() ? it->second.description : "Sin centro"},
                     {"Descripción plato", l.description},
                     {"Unidades", l.units},
                     {"Camarero", l.waiter},
                     {"Hora", l.time},
                     {"Orden servicio", l.course},
                     {"Comensales", l.diners}});
  insert(inWorkTable ? *transi_ : *datos_, inWorkTable ? "TransiComancenpre" : "Comancenpre", f);
}

void PointOfSale::setConfiguration(int omitTime, int roomNames, int waiterNames) {
  // Emptied first, so that a repeated call replaces the configuration row and does not add
  // another.
  execute(*datos_, "DELETE FROM [Datos configuración]");
  insert(*datos_, "Datos configuración",
         {{"Empresa", 1},
          {"OmitirHoraCenPre", omitTime},
          {"NomSalonEnKOTPRINT", roomNames},
          {"ImprimirNombreCamareroEnCentros", waiterNames}});
}

void PointOfSale::addWaiter(int code, const Value& name) {
  insert(*datos_, "Camareros", {{"Código", code}, {"Nombre", name}});
}

void PointOfSale::addRoom(int code, const Value& description) {
  insert(*datos_, "Salones", {{"Salón", code}, {"Descripción", description}});
}

void PointOfSale::addTableChange(const Value& time, const Value& tableBefore, const Value& roomBefore,
                                 const Value& tableAfter, const Value& roomAfter) {
  insert(*transi_, "Transit_Notifica_TableSwap",
         {{"Hora", time},
          {"MesaOrigen", tableBefore},
          {"SalonOrigen", roomBefore},
          {"MesaDestino", tableAfter},
          {"SalonDestino", roomAfter}});
}

std::vector<std::map<std::string, Value>> PointOfSale::rows(platform::jet::Database& db, const std::string& sql) {
  std::vector<std::map<std::string, Value>> out;
  platform::jet::RunTimeError error;
  auto rs = db.openRecordset(sql, error);
  EXPECT_TRUE(rs) << sql << ": " << error.description;
  // After a failed query the test has its failure recorded and gets an empty list, the same as for
  // a query without rows.
  if (!rs) return out;
  for (; !rs->eof(); rs->moveNext(error)) {
    auto& row = out.emplace_back();
    // Indexing the map creates the entry that field then fills. Two result columns of the same
    // name would share one entry, the later value replacing the earlier.
    for (const auto& name : rs->fieldNames()) rs->field(name, row[name], error);
  }
  return out;
}

}  // namespace kitchenprint::testing
