/*
 * Gives the maintenance tests a throwaway program folder and the means to inspect what a tool left
 * there. The program folder, the variables and the box answerer are process-wide, so PointOfSale,
 * Variables and Boxes each take over on construction and put the old value back on destruction;
 * nested ones have to end in reverse order. The database half talks to SQLite directly: enlarge
 * fills a database, otherProgram holds it in a chosen state from a child process, and salesIn
 * counts what a copy contains.
 */
#include "maintenance/tests/MaintenanceTestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/jet/DataControl.h"
#include "platform/winpath/WinPath.h"
#include "standins/posdb/MaintenanceDatabases.h"

namespace maintenance_test {

namespace pf = platform::forms;

PointOfSale::PointOfSale() {
  // Copied before the setenv below, which may invalidate the pointer getenv returned. env is
  // declared ahead of savedProgramFolder_, so folder() already works here.
  if (const char* old = std::getenv(platform::winpath::kProgramFolderVariable)) savedProgramFolder_ = old;
  fs::create_directories(folder());
  setenv(platform::winpath::kProgramFolderVariable, folder().c_str(), 1);
}

PointOfSale::~PointOfSale() { setenv(platform::winpath::kProgramFolderVariable, savedProgramFolder_.c_str(), 1); }

fs::path PointOfSale::write(const std::string& relative, const std::string& bytes) const {
  return env.writeFile(fs::relative(folder(), env.root()) / relative, bytes);
}

std::map<std::string, std::string> PointOfSale::fill() const {
  platform::jet::RunTimeError error;
  standins::posdb::createSalesDatabase(folder() / "PXDatos.MDB", 50, error);
  standins::posdb::createSalesDatabase(folder() / "PXTransi.MDB", 5, error);
  standins::posdb::createEventLog(folder(), error);
  standins::posdb::createCopyRing(folder(), 3, 1, "2026-12-14", error);
  standins::posdb::createSalesDatabase(folder() / "DatosEXP.mdb", 3, error);
  write("DATImpres.MDB", "printers");
  write("IMGGRU/01.BMP", std::string(3000, 'g'));
  write("IMGPLA/0001.BMP", std::string(2000, 'p'));
  write("IMGPLA/0002.BMP", std::string(1000, 'q'));
  write("IMGPLFUEN/fuente.bmp", "source picture, not in the set");
  std::map<std::string, std::string> set;
  // Read back from the disk, so the set holds the databases' bytes as they lie there.
  // DatosEXP.mdb, DATImpres.MDB and IMGPLFUEN/fuente.bmp match no prefix and stay out.
  for (const auto& [name, bytes] : files(folder()))
    if (name.starts_with("PX") || name.starts_with("IMGGRU/") || name.starts_with("IMGPLA/")) set[name] = bytes;
  return set;
}

std::map<std::string, std::string> PointOfSale::files(const fs::path& folder) {
  std::map<std::string, std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      found[fs::relative(entry.path(), folder).string()] = testsupport::TestEnvironment::readFile(entry.path());
  return found;
}

namespace {

void setVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}

}  // namespace

Variables::Variables(const std::map<std::string, std::optional<std::string>>& values) {
  for (const auto& [name, value] : values) {
    const char* old = std::getenv(name.c_str());
    // nullopt records that the variable did not exist, so the destructor removes it again instead
    // of leaving it empty.
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    setVariable(name, value);
  }
}

Variables::~Variables() {
  for (const auto& [name, value] : saved_) setVariable(name, value);
}

Boxes::Boxes(Answer answer)
    : previous_(pf::setAnswerer([this, answer](const pf::MessageBoxRequest& box) {
        // Recorded before the answer is asked for, so the size is already this box's number, 1 for
        // the first. The callback holds `this`, so the object must stay in place while installed.
        shown.push_back(box);
        return answer(box, static_cast<int>(shown.size()));
      })) {}

Boxes::Boxes() : Boxes([](const pf::MessageBoxRequest&, int) { return int(pf::vbOK); }) {}

Boxes::~Boxes() { pf::setAnswerer(previous_); }

std::string nextFolderDiskPrompt(int disk, const fs::path& full) {
  return "Copia de seguridad: Introduzca disco " + std::to_string(disk) + " en la unidad A:. El disco " +
         std::to_string(disk - 1) + " de esta copia, en la unidad, ya está lleno (carpeta " + full.string() +
         "): cámbielo por otro y pulse Aceptar. Si la unidad es una carpeta de este ordenador, no admite un segundo "
         "disco: pulse Cancelar y la copia anterior quedará como estaba.";
}

std::vector<std::string> eventRows(const fs::path& folder) {
  std::vector<std::string> rows;
  platform::jet::DataControl data;
  data.setDatabaseName(folder / "SUCESOS.MDB");
  data.setRecordSource("SELECT * FROM SUCESOS");
  platform::jet::RunTimeError error;
  if (!data.refresh(error)) return {"error " + std::to_string(error.number)};
  auto& set = data.recordset();
  for (set.moveFirst(error); !set.eof(); set.moveNext(error)) {
    platform::jet::Value event, date, time;
    set.field("SUCESO", event, error);
    set.field("FECHA", date, error);
    set.field("HORA", time, error);
    // HORA counts only by its length, so rows compare equal whatever the hour: a text of 8
    // characters ends the row in "|8".
    rows.push_back(event.textOr("") + "|" + date.textOr("") + "|" + std::to_string(time.textOr("").size()));
  }
  return rows;
}

void picture(QWidget& window, const std::string& name) {
  const char* folder = std::getenv("TW_WINDOW_PICTURES");
  if (!folder || !*folder) return;
  fs::create_directories(folder);
  window.grab().save(QString::fromStdString((fs::path(folder) / (name + ".png")).string()));
}

int runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, std::string* errors) {
  QProcess process;
  QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
  for (const auto& setting : environment) {
    // Cut at the first '=', so "A=b=c" sets A to "b=c"; every setting needs one.
    const size_t cut = setting.find('=');
    variables.insert(QString::fromStdString(setting.substr(0, cut)), QString::fromStdString(setting.substr(cut + 1)));
  }
  process.setProcessEnvironment(variables);
  QStringList args;
  for (const auto& a : arguments) args << QString::fromStdString(a);
  const char* bin = std::getenv("TW_BIN_DIR");
  process.start(QString::fromStdString((fs::path(bin ? bin : ".") / program).string()), args);
  process.waitForFinished(120000);
  if (errors) *errors = process.readAllStandardError().toStdString();
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

RawDatabase::RawDatabase(const fs::path& file) {
  // Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. SQLite can
  // hand out a handle even when opening fails, so it is closed here; the null db_ then makes exec
  // return SQLITE_CANTOPEN and count return -1.
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
}

RawDatabase::~RawDatabase() { sqlite3_close(db_); }

int RawDatabase::exec(const std::string& sql) const {
  return db_ ? sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) : SQLITE_CANTOPEN;
}

int64_t RawDatabase::count(const std::string& sql) const {
  sqlite3_stmt* statement = nullptr;
  int64_t n = -1;
  if (db_ && sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW)
    n = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  return n;
}

namespace {

constexpr const char* kUncommitted = "sin confirmar";

}  // namespace

bool enlarge(const fs::path& database) {
  // Tickets run from 1 to kSales; ticket 3 is 'Plato 3' with 375. The temporary connection closes
  // at the end of the statement, so no lock outlives the call.
  return RawDatabase(database).exec(
             "DELETE FROM Ventas; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
             std::to_string(kSales) + ") INSERT INTO Ventas SELECT i, 'Plato ' || i, i * 125 FROM n") == SQLITE_OK;
}

int otherProgram(const fs::path& database, Writer writer, testsupport::SteppedChild::Link& link) {
  RawDatabase db(database);
  if (writer == Writer::Wal) {
    // With automatic checkpoints off, the new sales stay in the WAL. Their tickets run from 20001
    // to 20500, clear of those enlarge wrote.
    if (db.exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(kRecentSales) + ") INSERT INTO Ventas SELECT " + std::to_string(kSales) +
                " + i, 'Hoy ' || i, i * 125 FROM n") != SQLITE_OK)
      return 1;
    link.signal();
    // Returning closes the connection, and the last one to close folds the WAL into the database,
    // so the child waits first.
    link.await();
    return 0;
  }
  const bool spill = writer != Writer::Reserving;
  // Eight pages can't hold an update of every sale, so changed pages reach the file before any
  // commit, with the originals in the journal; with 2000 pages and one row the change stays in
  // memory. BEGIN IMMEDIATE takes the write lock ahead of the update.
  if (db.exec(spill ? "PRAGMA cache_size = 8" : "PRAGMA cache_size = 2000") != SQLITE_OK ||
      db.exec("BEGIN IMMEDIATE") != SQLITE_OK ||
      db.exec(std::string("UPDATE Ventas SET Plato = '") + kUncommitted + "'" + (spill ? "" : " WHERE Ticket = 1")) !=
          SQLITE_OK)
    return 1;
  // _exit runs no destructor, so nothing rolls back and the journal is left behind. The link gets
  // no signal in this case.
  if (writer == Writer::Died) _exit(0);
  link.signal();
  link.await();
  return db.exec("ROLLBACK") == SQLITE_OK ? 0 : 2;
}

// "20000|0" is a full database with no trace of the open update; bytes that are no database give
// "-1|-1".
std::string salesIn(const testsupport::TestEnvironment& env, const std::string& bytes) {
  RawDatabase db(env.writeFile("archived.mdb", bytes));
  return std::to_string(db.count("SELECT count(*) FROM Ventas")) + "|" +
         std::to_string(db.count(std::string("SELECT count(*) FROM Ventas WHERE Plato = '") + kUncommitted + "'"));
}

}  // namespace maintenance_test
