#pragma once
// A point-of-sale folder for the kitchen programs' tests: PXDatos.MDB and
// PXTransi.MDB with the tables and columns the programs read (the
// point-of-sale program owns them; the programs never create tables), and
// helpers to fill and read them.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/jet/Database.h"

namespace kitchenprint::testing {

using platform::jet::Value;
using Row = std::vector<std::pair<std::string, Value>>;

struct Centre {
  int code = 1;
  std::string description = "Cocina";
  std::string port = "LPT1";
  std::string serialSettings = "9600,n,8,1";
  int feedAfter = 0;
  int cut = 0;
  std::vector<Value> cutSequence = {27, 109, 0, 0, 0};
  int direct = -1;
  std::string printer;
  int numImpre = 0;
  std::string font = "Arial";
  int feedBefore = 0;
  Value repeat[3];
  int doubleHeight = 0, buzzer = 0;
  std::vector<Value> doubleHeightOn = {27, 33, 16, 0, 0};
  std::vector<Value> doubleHeightOff = {27, 33, 0, 0, 0};
  std::vector<Value> buzzerSequence = {27, 66, 3, 2, 0};
  int print = -1, notify = 0;
};

struct Line {
  int centre = 1, room = 1, table = 12, dish = 100;
  std::string description = "Ensalada";
  double units = 1;
  int waiter = 7;
  Value time = "2026-12-15 13:05:00";
  int course = 0;
  Value diners;
};

class PointOfSale {
 public:
  explicit PointOfSale(const std::filesystem::path& folder);

  std::filesystem::path datosFile() const { return folder_ / "PXDatos.MDB"; }
  std::filesystem::path transiFile() const { return folder_ / "PXTransi.MDB"; }

  void addCentre(const Centre& c);
  // A pending line as the point-of-sale program writes it: the centre's
  // printer columns copied into it. `inWorkTable`: into the work table instead.
  void addLine(const Line& l, bool inWorkTable = false);
  void setConfiguration(int omitTime, int roomNames, int waiterNames);
  void addWaiter(int code, const Value& name);
  void addRoom(int code, const Value& description);
  void addTableChange(const Value& time, const Value& tableBefore, const Value& roomBefore, const Value& tableAfter,
                      const Value& roomAfter);

  void insert(platform::jet::Database& db, const std::string& table, const Row& row);
  void execute(platform::jet::Database& db, const std::string& sql, const std::vector<Value>& values = {});
  // One map per row, by column name.
  std::vector<std::map<std::string, Value>> rows(platform::jet::Database& db, const std::string& sql);

  platform::jet::Database& datos() { return *datos_; }
  platform::jet::Database& transi() { return *transi_; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<platform::jet::Database> datos_, transi_;
  std::map<int, Centre> centres_;
};

}  // namespace kitchenprint::testing
