#pragma once
// What the maintenance tests share: a point-of-sale folder on drive C:,
// message boxes answered and recorded, the SUCESOS rows, window pictures
// under TW_WINDOW_PICTURES, and another program of the point of sale
// writing to a database while a tool copies it.
#include <QWidget>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "maintenance/core/ProgramFolder.h"
#include "platform/forms/MessageBox.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/TestEnvironment.h"

struct sqlite3;

namespace maintenance_test {

namespace fs = std::filesystem;

// C:\TPV as the program folder of the test's world.
class PointOfSale {
 public:
  PointOfSale();
  ~PointOfSale();
  fs::path folder() const { return env.driveC() / "TPV"; }
  maintenance::ProgramFolder programFolder() const { return {folder(), "C:\\TPV"}; }
  // Writes a file below the program folder.
  fs::path write(const std::string& relative, const std::string& bytes) const;
  // Databases, pictures and the files not in the backup set; returns the
  // files of the set by their place below the folder.
  std::map<std::string, std::string> fill() const;
  // Every regular file below `folder`, by relative path, with its bytes.
  static std::map<std::string, std::string> files(const fs::path& folder);

  testsupport::TestEnvironment env;

 private:
  std::string savedProgramFolder_;
};

// Variables set (or, with no value, unset) for the life of the object, the
// test's own back afterwards.
class Variables {
 public:
  explicit Variables(const std::map<std::string, std::optional<std::string>>& values);
  ~Variables();
  Variables(const Variables&) = delete;
  Variables& operator=(const Variables&) = delete;

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Answers message boxes with `answer` (given each box and its number from
// 1) and records them.
class Boxes {
 public:
  using Answer = std::function<int(const platform::forms::MessageBoxRequest&, int call)>;
  explicit Boxes(Answer answer);
  // Every box answered OK.
  Boxes();
  ~Boxes();
  std::vector<platform::forms::MessageBoxRequest> shown;

 private:
  platform::forms::Answerer previous_;
};

// A box with OK and Cancel, one that asks (a disk, or leave to let an old
// copy go): what a script that gives nothing more answers with Cancel.
inline bool asks(const platform::forms::MessageBoxRequest& box) {
  return (box.style & 0xF) == platform::forms::vbOKCancel;
}

// BACKUP's box after a copy cancelled that left every disk as it was.
inline constexpr const char* kBackupCancelled =
    "Copia de seguridad: Ha ocurrido un error nº 5. La copia se ha cancelado: la copia anterior queda como estaba.";

// BACKUP's box asking for disk `disk` in drive A:, named as a folder, when
// the one before filled its folder `full`.
std::string nextFolderDiskPrompt(int disk, const fs::path& full);

// The SUCESOS rows as "SUCESO|FECHA".
std::vector<std::string> eventRows(const fs::path& folder);

// Writes the window as <name>.png into $TW_WINDOW_PICTURES, when set.
void picture(QWidget& window, const std::string& name);

// Runs a program of the build folder with arguments and extra environment;
// its exit code, with standard error in `errors`.
int runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, std::string* errors = nullptr);

// SQLite itself, as another program of the point of sale uses it.
class RawDatabase {
 public:
  explicit RawDatabase(const fs::path& file);
  ~RawDatabase();
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;
  // SQLITE_OK, or the result of the statement that failed.
  int exec(const std::string& sql) const;
  // The first column of the first row, -1 when the query fails.
  int64_t count(const std::string& sql) const;

 private:
  sqlite3* db_ = nullptr;
};

// The sales of the database: enough that an update of every one spills out
// of a small cache into the file.
inline constexpr int kSales = 20000;
bool enlarge(const fs::path& database);

// What another program is doing with a database while a tool copies it.
enum class Writer {
  Spilled,    // an update of every sale, its pages spilled into the file, not committed yet
  Died,       // the same, and the program died: its journal is hot
  Reserving,  // an update of one sale, still in the program's cache
  Wal,        // the database in WAL mode, the program's last kRecentSales committed and still in the WAL
};
inline constexpr int kRecentSales = 500;

// The other program, as the body of a stepped child: it begins its update,
// tells the test, and rolls back once the test is done (or dies at once);
// in WAL mode it commits its sales, tells the test and keeps the database
// open, so that the WAL stays, until the test is done.
int otherProgram(const fs::path& database, Writer writer, testsupport::SteppedChild::Link& link);

// Sales and sales of the other program's uncommitted update in a
// database's bytes, as "<sales>|<uncommitted>".
std::string salesIn(const testsupport::TestEnvironment& env, const std::string& bytes);

}  // namespace maintenance_test
