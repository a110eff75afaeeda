/*
 * Creates the databases in a test's folder and keeps one connection to PXDatos.MDB open for as
 * long as the object lives. The add helpers and the tests' own statements go through run, and rows
 * reads back over the same connection. Failures are reported to the running test, with the SQL
 * where there is one, instead of being returned to the caller.
 */
#include "roomplan/tests/RoomDatabase.h"

#include <gtest/gtest.h>

#include "standins/posdb/PosSchema.h"

namespace roomplan::testing {

using platform::jet::Value;

RoomDatabase::RoomDatabase(const std::filesystem::path& folder) : file_(folder / "PXDatos.MDB") {
  std::filesystem::create_directories(folder);
  platform::errors::RunTimeError error;
  // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
  EXPECT_TRUE(standins::posdb::createPosDatabases(folder, error)) << error.description;
  db_ = platform::jet::DBEngine::openDatabase(file_, error);
  EXPECT_TRUE(db_) << error.description;
}

void RoomDatabase::run(const std::string& sql, const std::vector<Value>& parameters) {
  platform::errors::RunTimeError error;
  EXPECT_TRUE(db_->execute(sql, parameters, error)) << sql << ": " << error.description;
}

std::vector<std::string> RoomDatabase::rows(const std::string& sql, const std::vector<Value>& parameters) {
  platform::errors::RunTimeError error;
  std::vector<std::string> out;
  auto set = db_->openRecordset(sql, parameters, error);
  EXPECT_TRUE(set) << sql << ": " << error.description;
  // A failed query and an empty one both give an empty vector; only the failed one also fails the
  // test. Returning here also keeps moveFirst off an empty set.
  if (!set || set->recordCount() == 0) return out;
  set->moveFirst(error);
  for (; !set->eof(); set->moveNext(error)) {
    std::string line;
    for (const auto& name : set->fieldNames()) {
      Value value;
      std::string text;
      set->field(name, value, error);
      if (!value.isNull()) value.toText(text, error);
      line += (line.empty() ? "" : "|") + text;
    }
    out.push_back(line);
  }
  return out;
}

void RoomDatabase::addLine(int room, const std::string& key, double x1, double y1, double x2, double y2, int color) {
  run("INSERT INTO Salones_Def ([Salón], Tipo, Objeto, X1, Y1, X2, Y2, COLOR) VALUES (?, 'LINEA', ?, ?, ?, ?, ?, ?)",
      {room, key, x1, y1, x2, y2, color});
}

// X1, Y1 and X2, Y2 are opposite corners, in the same columns that hold a line's two ends.
void RoomDatabase::addRectangle(int room, const std::string& key, double x1, double y1, double x2, double y2,
                                int color) {
  run("INSERT INTO Salones_Def ([Salón], Tipo, Objeto, X1, Y1, X2, Y2, COLOR) VALUES (?, 'RECTANGULO', ?, ?, ?, ?, "
      "?, ?)",
      {room, key, x1, y1, x2, y2, color});
}

void RoomDatabase::addTable(int room, int number, double x, double y) {
  run("INSERT INTO Mesas ([Salón], Mesa, CoordX, CoordY) VALUES (?, ?, ?, ?)", {double(room), number, x, y});
}

}  // namespace roomplan::testing
