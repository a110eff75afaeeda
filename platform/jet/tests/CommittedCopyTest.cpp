// The copy of a database in its committed state, with other programs
// writing to it through SQLite itself: the copy is of one moment, in either
// journal mode, and a writer let in while the copy reads the file changes
// nothing in it.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/jet/Database.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WantOf.h"

namespace fs = std::filesystem;
using namespace platform::jet;

namespace {

// SQLite as another program of the point of sale uses it.
class OtherProgram {
 public:
  explicit OtherProgram(const fs::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~OtherProgram() { sqlite3_close(db_); }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  int exec(const std::string& sql) const {
    return db_ ? sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) : SQLITE_CANTOPEN;
  }
  // The first column of the first row as text, "error" when the query fails.
  std::string first(const std::string& sql) const {
    sqlite3_stmt* statement = nullptr;
    std::string text = "error";
    if (db_ && sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return text;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Every connection opened while it lives reads through it: each read of the
// watched file that reaches past its first page calls `onRead`. Opening a
// database of one small table reads only the first page, so these are the
// reads of the copy itself, whether it takes the file's bytes or SQLite's
// pages.
class ReadWatch {
 public:
  ReadWatch(const fs::path& watched, std::function<void()> onRead) : watched_(watched), onRead_(std::move(onRead)) {
    base_ = sqlite3_vfs_find(nullptr);
    vfs_ = *base_;
    vfs_.zName = "read-watch";
    vfs_.pAppData = this;
    vfs_.xOpen = open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~ReadWatch() {
    current = nullptr;
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(base_, 1);
  }
  ReadWatch(const ReadWatch&) = delete;
  ReadWatch& operator=(const ReadWatch&) = delete;

  int reads = 0;

 private:
  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* self = static_cast<ReadWatch*>(vfs->pAppData);
    const int result = self->base_->xOpen(self->base_, name, file, flags, outFlags);
    if (result != SQLITE_OK || !name || !(flags & SQLITE_OPEN_MAIN_DB) || !file->pMethods ||
        fs::path(name) != self->watched_)
      return result;
    // The base's methods with the read watched: the file stays the base's own.
    self->methods_ = *file->pMethods;
    self->baseRead_ = file->pMethods->xRead;
    self->methods_.xRead = read;
    file->pMethods = &self->methods_;
    current = self;
    return result;
  }
  static int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    const int result = current->baseRead_(file, buffer, amount, offset);
    if (offset + amount > kFirstPage) {
      ++current->reads;
      current->onRead_();
    }
    return result;
  }

  static constexpr sqlite3_int64 kFirstPage = 4096;
  static inline ReadWatch* current = nullptr;
  fs::path watched_;
  std::function<void()> onRead_;
  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  int (*baseRead_)(sqlite3_file*, void*, int, sqlite3_int64) = nullptr;
};

constexpr int kSales = 20000;
constexpr int kRecent = 500;

// The sales up to yesterday in the file; today's, committed by `pointOfSale`,
// which keeps the database open, still in the WAL in that mode.
int fillSales(const OtherProgram& pointOfSale, bool wal) {
  return pointOfSale.exec(std::string(wal ? "PRAGMA journal_mode = WAL; " : "") +
                          "PRAGMA wal_autocheckpoint = 0; CREATE TABLE Ventas (Ticket INTEGER, Plato TEXT); "
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(kSales) + ") INSERT INTO Ventas SELECT i, 'Plato ' || i FROM n; " +
                          (wal ? "PRAGMA wal_checkpoint(TRUNCATE); " : "") +
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(kRecent) + ") INSERT INTO Ventas SELECT " + std::to_string(kSales) +
                          " + i, 'Hoy ' || i FROM n");
}

}  // namespace

TEST(CommittedCopy, OnlyAFileWithTheEnginesHeaderIsADatabase) {
  testsupport::TestEnvironment env;
  const fs::path database = env.root() / "PXDatos.MDB";
  ASSERT_EQ(OtherProgram(database).exec("CREATE TABLE Ventas (Ticket INTEGER)"), SQLITE_OK);
  const std::string header("SQLite format 3\0", 16);
  const struct {
    const char* what;
    std::string bytes;
    bool database;
  } cases[] = {
      {"an empty file", "", false},
      {"a text", "Ventas del día\r\n", false},
      {"the header cut short", header.substr(0, 15), false},
      {"a file of the Windows till", std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(2000, '\0'), false},
      {"the header alone", header, true},
      {"the header over a damaged file", header + std::string(5000, 'x'), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DBEngine::isDatabaseFile(env.writeFile("PXViejo.MDB", c.bytes)), c.database);
  }
  EXPECT_TRUE(DBEngine::isDatabaseFile(database));
  EXPECT_FALSE(DBEngine::isDatabaseFile(env.root() / "PXNinguno.MDB"));

  // A file that says it is a database and is not one is a damaged database.
  RunTimeError error;
  EXPECT_FALSE(
      DBEngine::copyDatabase(env.writeFile("PXRoto.MDB", header + std::string(5000, 'x')), env.root() / "copy", error));
  EXPECT_EQ(error.number, 3343) << error.description;
}

TEST(CommittedCopy, HoldsTheCommitsOfItsMomentInEitherJournalModeWhateverAWriterDoesMeanwhile) {
  for (const bool wal : {false, true}) {
    SCOPED_TRACE(wal ? "WAL" : "rollback journal");
    testsupport::TestEnvironment env;
    const fs::path database = env.root() / "PXDatos.MDB";
    OtherProgram pointOfSale(database);
    ASSERT_EQ(fillSales(pointOfSale, wal), SQLITE_OK);
    if (wal) {
      ASSERT_GT(fs::file_size(database.string() + "-wal"), 0u) << "today's sales in the WAL";
    }

    // Another program begins an update of every sale once the copy reads,
    // and tries to commit it at each of the copy's later reads.
    OtherProgram writer(database);
    ASSERT_EQ(writer.exec("PRAGMA cache_size = -200000"), SQLITE_OK) << "the update stays in its cache";
    bool begun = false, committedMeanwhile = false;
    {
      ReadWatch watch(database, [&] {
        if (!begun)
          begun = writer.exec("BEGIN IMMEDIATE; UPDATE Ventas SET Plato = 'cambiado'") == SQLITE_OK;
        else if (!committedMeanwhile)
          committedMeanwhile = writer.exec("COMMIT") == SQLITE_OK;
      });
      RunTimeError error;
      ASSERT_TRUE(DBEngine::copyDatabase(database, env.root() / "copy.MDB", error)) << error.description;
      EXPECT_GT(watch.reads, 1);
    }
    EXPECT_TRUE(begun) << "the writer began while the copy read";
    EXPECT_EQ(committedMeanwhile, wal) << "a writer commits meanwhile only where readers do not hold it off";
    if (!committedMeanwhile) {
      EXPECT_EQ(writer.exec("COMMIT"), SQLITE_OK) << "once the copy is done";
    }
    EXPECT_EQ(pointOfSale.first("SELECT count(*) FROM Ventas WHERE Plato = 'cambiado'"),
              std::to_string(kSales + kRecent));

    const OtherProgram copy(env.root() / "copy.MDB");
    EXPECT_EQ(copy.first("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(copy.first("SELECT count(*) FROM Ventas"), std::to_string(kSales + kRecent)) << "today's sales too";
    EXPECT_EQ(copy.first("SELECT count(*) FROM Ventas WHERE Plato = 'cambiado'"), "0") << "nothing of the update";
    EXPECT_EQ(copy.first("PRAGMA journal_mode"), wal ? "wal" : "delete") << "the database's own mode";
  }
}

TEST(CommittedCopy, TakenByANormalUserOnARealDiskAndADiskFullWhenItFillsIt) {
  for (const bool wal : {false, true}) {
    SCOPED_TRACE(wal ? "WAL" : "rollback journal");
    testsupport::TestEnvironment env;
    // The copy runs as nobody: the database and its WAL must be open to it.
    fs::permissions(env.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const fs::path database = env.writeFile("PXDatos.MDB", "");
    fs::permissions(database, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
    // The point of sale in a program of its own, so that the copy's child
    // inherits no connection to the database.
    testsupport::SteppedChild pointOfSale([&](auto& link) {
      const OtherProgram db(database);
      if (fillSales(db, wal) != SQLITE_OK) return 1;
      link.signal();
      link.await();
      return 0;
    });
    ASSERT_TRUE(pointOfSale.await()) << "the point of sale's sales";
    const fs::path temp = env.root() / "temp";
    const int result = testsupport::onLoopDisks({temp}, 4 << 20, "ext4", [&] {
      RunTimeError error;
      if (!DBEngine::copyDatabase(database, temp / "roomy.MDB", error)) return 2;
      // Nearly full: less room left than the database takes.
      std::ofstream filler(temp / "filler", std::ios::binary);
      const std::string block(4096, '\0');
      struct statvfs disk {};
      while (filler && statvfs(temp.c_str(), &disk) == 0 && disk.f_bavail * disk.f_frsize > 64 * 1024)
        filler.write(block.data(), std::streamsize(block.size())).flush();
      return DBEngine::copyDatabase(database, temp / "copy.MDB", error) ? 0 : error.number == 61 ? 61 : 1;
    });
    EXPECT_EQ(pointOfSale.finish(), 0);
    if (result == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disk (root, mke2fs, loop devices)");
    EXPECT_EQ(result, 61) << "error 61, disk full (2: no copy while there was room)";
    EXPECT_EQ(OtherProgram(temp / "roomy.MDB").first("SELECT count(*) FROM Ventas"), std::to_string(kSales + kRecent));
  }
}
