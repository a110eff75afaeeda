/*
 * Reads and writes one room's table positions in Mesas, opening the database anew for each call.
 * Loading fills a scratch model and copies it over the caller's only after the last wanted row has
 * been read, so a row that fails leaves the caller with no tables instead of half a room. Saving
 * deletes and reinserts the rows inside one transaction.
 */
#include "roomplan/core/TableStore.h"

#include "platform/jet/Database.h"

namespace roomplan {

using platform::jet::DBEngine;
using platform::jet::Value;

namespace {

// Null gives an empty Cell with ok true; with ok false the result means nothing, so callers test
// ok first.
Cell cell(const platform::jet::Recordset& rows, std::string_view column, RunTimeError& error, bool& ok) {
  Value value;
  double number = 0;
  ok = rows.field(column, value, error);
  if (!ok || value.isNull()) return std::nullopt;
  ok = value.toDouble(number, error);
  return number;
}

Value toValue(const Cell& c) { return c ? Value(*c) : Value(); }

}  // namespace

bool TableStore::load(int room, TableModel& model, long& rows, RunTimeError& error) const {
  rows = 0;
  if (!model.setNumMesas(0, error)) return false;
  auto db = DBEngine::openDatabase(database_, error);
  if (!db) return false;
  auto found = db->openRecordset("SELECT * FROM Mesas WHERE Salón=?", {Value(double(room))}, error);
  if (!found) return false;
  rows = found->recordCount();
  if (rows == 0) return true;
  if (!found->moveFirst(error)) return false;
  TableModel loaded;
  for (int k = 1; !found->eof() && k <= kMaxTables; ++k, found->moveNext(error)) {
    bool ok = false;
    const Cell x = cell(*found, "CoordX", error, ok);
    if (!ok) return false;
    const Cell y = cell(*found, "CoordY", error, ok);
    if (!ok || !loaded.setNumMesas(k, error) || !loaded.setX(k, x, error) || !loaded.setY(k, y, error)) return false;
  }
  model = loaded;
  return true;
}

bool TableStore::save(int room, const TableModel& model, RunTimeError& error) const {
  auto db = DBEngine::openDatabase(database_, error);
  if (!db || !db->beginTrans(error)) return false;
  // Any false from here, a failed commit included, leads to the rollback below.
  auto steps = [&] {
    if (!db->execute("DELETE FROM Mesas WHERE Salón=?", {Value(double(room))}, error)) return false;
    for (int k = 1; k <= model.NumMesas(); ++k) {
      Cell x, y;
      if (!model.x(k, x, error) || !model.y(k, y, error) ||
          !db->execute("INSERT INTO Mesas (Salón, Mesa, CoordX, CoordY) VALUES (?, ?, ?, ?)",
                       {Value(double(room)), Value(k), toValue(x), toValue(y)}, error))
        return false;
    }
    return db->commitTrans(error);
  };
  if (steps()) return true;
  // The rollback gets its own error object, so the caller still receives the error of the step
  // that failed.
  RunTimeError ignored;
  db->rollback(ignored);
  return false;
}

}  // namespace roomplan
