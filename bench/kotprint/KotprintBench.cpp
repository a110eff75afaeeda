// kotprint_bench [lines] [rounds]: how long KOTPRINT's run takes on a backlog
// of pending lines (default 1000) spread over four centres whose printers are
// files, next to the floor that SQLite itself sets: the same rows read,
// inserted into the work table and deleted from both tables in one
// transaction, with prepared statements. Each figure is the median of
// `rounds` (default 5) runs on a fresh point-of-sale folder; the ratio is the
// median of the rounds' own ratios.
#include <QCoreApplication>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/common/Arguments.h"
#include "kitchenprint/core/Host.h"
#include "kitchenprint/core/Kotprint.h"
#include "standins/posdb/PosSchema.h"
#include "testsupport/TestEnvironment.h"

namespace {

constexpr int kCentres = 4;
constexpr const char* kLineColumns =
    "[Centro], [Salón], [Mesa], [Plato], [Descripción centro], [Puerto impresora], [Parametros serie], "
    "[Nº líneas avance], [Corte automático], [Secuencia corte 1], [Secuencia corte 2], [Secuencia corte 3], "
    "[Secuencia corte 4], [Secuencia corte 5], [Descripción plato], [Unidades], [Camarero], [Hora], "
    "[Impresión directa al puerto], [Impresora], [NumImpre], [Fuente], [Orden servicio], "
    "[AvancePrevioAImpresion], [Comensales]";

struct Sqlite {
  sqlite3* db = nullptr;
  explicit Sqlite(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) fail("open " + file);
  }
  ~Sqlite() { sqlite3_close(db); }
  void fail(const std::string& what) const {
    std::fprintf(stderr, "kotprint_bench: %s: %s\n", what.c_str(), db ? sqlite3_errmsg(db) : "");
    std::exit(1);
  }
  void exec(const std::string& sql) const {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }
  sqlite3_stmt* prepare(const std::string& sql) const {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) fail(sql);
    return s;
  }
  void step(sqlite3_stmt* s) const {
    if (sqlite3_step(s) != SQLITE_DONE) fail("step");
    sqlite3_reset(s);
  }
};

// A fresh point-of-sale folder: four centres printing to files on C:, and
// `lines` pending lines in Comancenpre.
void fill(const testsupport::TestEnvironment& env, int lines) {
  platform::errors::RunTimeError error;
  if (!standins::posdb::createPosDatabases(env.programFolder(), error)) {
    std::fprintf(stderr, "kotprint_bench: %s\n", error.description.c_str());
    std::exit(1);
  }
  Sqlite datos((env.programFolder() / "PXDatos.MDB").string());
  datos.exec("BEGIN");
  for (int c = 1; c <= kCentres; ++c)
    datos.exec(
        "INSERT INTO [Centros de preparación] ([Código], [Descripción], [Puerto impresora], "
        "[Impresión directa al puerto], [DobleAltura], [AperturaZumbador]) VALUES (" +
        std::to_string(c) + ", 'Centro " + std::to_string(c) + "', 'C:\\CENTRO" + std::to_string(c) +
        ".TXT', -1, 0, 0)");
  sqlite3_stmt* insert = datos.prepare(
      std::string("INSERT INTO Comancenpre (") + kLineColumns +
      ") VALUES (?, 1, ?, ?, ?, ?, '9600,n,8,1', 2, -1, 27, 109, 0, 0, 0, ?, 1, 7, '2026-12-15 13:05:00', -1, '', 0, "
      "'Arial', ?, 0, 2)");
  for (int i = 0; i < lines; ++i) {
    const int centre = i % kCentres + 1;
    const std::string description = "Centro " + std::to_string(centre);
    const std::string port = "C:\\CENTRO" + std::to_string(centre) + ".TXT";
    const std::string dish = "Plato de la casa número " + std::to_string(i);
    sqlite3_bind_int(insert, 1, centre);
    sqlite3_bind_int(insert, 2, i / 8 % 30 + 1);
    sqlite3_bind_int(insert, 3, 100 + i % 50);
    sqlite3_bind_text(insert, 4, description.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 5, port.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 6, dish.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 7, i % 3);
    datos.step(insert);
  }
  sqlite3_finalize(insert);
  datos.exec("COMMIT");
}

// What the run must do to the tables at the least, in one transaction.
void sqliteFloor(const testsupport::TestEnvironment& env) {
  Sqlite db((env.programFolder() / "PXDatos.MDB").string());
  db.exec("ATTACH '" + (env.programFolder() / "PXTransi.MDB").string() + "' AS transi");
  db.exec("BEGIN");
  sqlite3_stmt* select = db.prepare(std::string("SELECT rowid, ") + kLineColumns +
                                    " FROM Comancenpre ORDER BY Centro, [Salón], Mesa, [Orden servicio], "
                                    "[Nº registro]");
  sqlite3_stmt* insert =
      db.prepare(std::string("INSERT INTO transi.TransiComancenpre (") + kLineColumns +
                 ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  sqlite3_stmt* deleteLine = db.prepare("DELETE FROM Comancenpre WHERE rowid=?");
  sqlite3_stmt* deleteWork = db.prepare("DELETE FROM transi.TransiComancenpre WHERE rowid=?");
  std::vector<sqlite3_int64> moved;
  while (sqlite3_step(select) == SQLITE_ROW) {
    for (int c = 1; c <= 25; ++c) sqlite3_bind_value(insert, c, sqlite3_column_value(select, c));
    db.step(insert);
    moved.push_back(sqlite3_last_insert_rowid(db.db));
    sqlite3_bind_int64(deleteLine, 1, sqlite3_column_int64(select, 0));
    db.step(deleteLine);
  }
  for (sqlite3_int64 id : moved) {
    sqlite3_bind_int64(deleteWork, 1, id);
    db.step(deleteWork);
  }
  for (auto* s : {select, insert, deleteLine, deleteWork}) sqlite3_finalize(s);
  db.exec("COMMIT");
}

// Nothing to show in a benchmark: a box or a report is a failure of the set-up.
struct QuietHost : kitchenprint::Host {
  bool showMessage(std::string_view text) override {
    std::fprintf(stderr, "kotprint_bench: %.*s\n", int(text.size()), text.data());
    return false;
  }
  void report(std::string_view text) override { showMessage(text); }
  void sleep(int) override {}
  char decimalSeparator() const override { return ','; }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double timed(int lines, const std::function<void(const testsupport::TestEnvironment&)>& run) {
  testsupport::TestEnvironment env;
  fill(env, lines);
  const auto start = std::chrono::steady_clock::now();
  run(env);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::optional<long> lineArgument = argc < 2 ? 1000 : bench::wholeNumber(argv[1], 1, 1000000);
  const std::optional<long> roundArgument = argc < 3 ? 5 : bench::wholeNumber(argv[2], 1, 1000);
  if (!lineArgument || !roundArgument || argc > 3) {
    std::fprintf(stderr,
                 "usage: kotprint_bench [lines] [rounds]\n(lines: pending lines, 1 to 1000000, 1000 when left "
                 "out; rounds: 1 to 1000, 5 when left out)\n");
    return 2;
  }
  const int lines = int(*lineArgument), rounds = int(*roundArgument);
  // The two run in turn and the ratio is taken round by round: the disk's
  // flush times drift a great deal, and a pair sees the same drift.
  std::vector<double> kotprint, floor, ratios;
  for (int r = 0; r < rounds; ++r) {
    kotprint.push_back(timed(lines, [](const testsupport::TestEnvironment&) {
      QuietHost host;
      if (kitchenprint::runKotprint("", host) != 0) std::exit(1);
    }));
    floor.push_back(timed(lines, sqliteFloor));
    ratios.push_back(kotprint.back() / floor.back());
  }
  std::printf("%d lines, median of %d runs\n", lines, rounds);
  std::printf("KOTPRINT run                 %9.1f ms\n", median(kotprint));
  std::printf("SQLite, one transaction      %9.1f ms\n", median(floor));
  std::printf("ratio, run by run            %9.1f x  (goal: at most 3)\n", median(ratios));
  return 0;
}
