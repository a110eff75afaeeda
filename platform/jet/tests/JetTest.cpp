/*
 * Runs the database layer against real files: opening, record sets, SQL translation, nested and
 * two-file transactions, exclusive opening and the conversions of a single value. The fixture's
 * tests start from an open database with two empty tables, go through helpers that fail the test
 * on an unexpected error, and then check stored rows or the error number. One error object serves
 * the calls of such a test, so its number tells something only right after a call that failed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "platform/jet/DataControl.h"
#include "platform/jet/Database.h"
#include "platform/jet/JetSql.h"
#include "testsupport/TestEnvironment.h"

using namespace platform::jet;

namespace {

// Each test gets its own fixture object, so rows and open transactions do not carry over from one
// test to the next.
class JetTest : public ::testing::Test {
 protected:
  // A fatal failure here, also one inside exec, keeps the test body from running, so tests can use
  // db_ without checking it.
  void SetUp() override {
    file_ = env_.programFolder() / "PXDatos.MDB";
    std::ofstream(file_).flush();  // an empty file is an empty database
    db_ = DBEngine::openDatabase(file_, error_);
    ASSERT_TRUE(db_) << error_.description;
    // The names hold blanks, accents and "º" on purpose: they need brackets, and matching them
    // without case takes more than ASCII folding.
    exec(
        "CREATE TABLE [Centros de preparación] ([Código] INTEGER, [Descripción] TEXT COLLATE NOCASE, "
        "[Nº líneas avance] INTEGER)");
    exec(
        "CREATE TABLE Comancenpre ([Nº registro] INTEGER PRIMARY KEY AUTOINCREMENT, Centro INTEGER, "
        "[Salón] INTEGER, [Descripción plato] TEXT, Unidades REAL, Hora TEXT)");
  }

  // ASSERT_TRUE leaves only this helper. The test is marked as failed but goes on with its next
  // line.
  void exec(const std::string& sql, const std::vector<Value>& parameters = {}) {
    ASSERT_TRUE(db_->execute(sql, parameters, error_)) << sql << ": " << error_.description;
  }

  // Returns null after a failure that is already recorded; a test that could go on with a null set
  // asserts on it first.
  std::unique_ptr<Recordset> open(const std::string& source, const std::vector<Value>& parameters = {}) {
    auto rs = db_->openRecordset(source, parameters, error_);
    EXPECT_TRUE(rs) << source << ": " << error_.description;
    return rs;
  }

  // Gives Null when the field cannot be read, but the failure is recorded, so a Null that was
  // expected cannot hide an error.
  Value get(Recordset& rs, const std::string& name) {
    Value v;
    EXPECT_TRUE(rs.field(name, v, error_)) << name << ": " << error_.description;
    return v;
  }

  // Members are destroyed in reverse order, so the database closes while the environment that
  // holds its folder still exists.
  testsupport::TestEnvironment env_;
  std::filesystem::path file_;
  std::unique_ptr<Database> db_;
  RunTimeError error_;
};

// SQLite by itself folds only ASCII letters in names, so "CÓDIGO" finding "Código" shows that
// accented letters are folded as well.
TEST_F(JetTest, NamesMatchWithoutRegardToCaseForEveryLetter) {
  exec("INSERT INTO [Centros de preparación] VALUES (?,?,?)", {1, "Cocina", 3});
  exec("INSERT INTO [Centros de preparación] VALUES (?,?,?)", {2, "Barra", Value()});
  struct Case {
    const char* source;
    std::vector<Value> parameters;
    long count;
  };
  // The sources cover a bare table name, a bracketed one, a parameter, a column list, an alias,
  // and a text value whose case differs from the stored one.
  const Case cases[] = {
      {"Centros de preparación", {}, 2},
      {"[CENTROS DE PREPARACIÓN]", {}, 2},
      {"SELECT * FROM [centros de preparación] WHERE [CÓDIGO]=?", {2}, 1},
      {"SELECT [Descripción], [nº LÍNEAS AVANCE] FROM [Centros de preparación] ORDER BY [código] DESC", {}, 2},
      {"SELECT * FROM [Centros de preparación] c WHERE c.[Código]=1", {}, 1},
      {"SELECT * FROM [Centros de preparación] WHERE [Descripción]=?", {"COCINA"}, 1},
  };
  for (const auto& c : cases) {
    auto rs = open(c.source, c.parameters);
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->recordCount(), c.count) << c.source;
    EXPECT_EQ(get(*rs, "DESCRIPCIÓN").isNull(), false) << c.source;
    EXPECT_TRUE(rs->hasField("nº líneas avance")) << c.source;
  }
  // Descending order puts centre 2 first, the row whose third column was inserted as Null.
  auto rs = open("SELECT * FROM [Centros de preparación] ORDER BY [Código] DESC");
  EXPECT_EQ(get(*rs, "descripción"), Value("Barra"));
  EXPECT_TRUE(get(*rs, "Nº LÍNEAS AVANCE").isNull());
}

// The NOCASE collation built into SQLite folds only ASCII. A match between "Ñ" and "ñ" needs the
// engine's own comparison for this column.
TEST_F(JetTest, UnicodeTextComparesWithoutCase) {
  exec("INSERT INTO [Centros de preparación] VALUES (1, 'Ñandú Español', 0)");
  auto rs = open("SELECT * FROM [Centros de preparación] WHERE [Descripción]=?", {"ñANDÚ ESPAÑOL"});
  EXPECT_EQ(rs->recordCount(), 1);
}

// The seven centres hold three 1s, two 2s and two 3s, inserted out of order; the walk must see 1,
// 1, 1, 2, 2, 3, 3 although it deletes each row it stands on.
TEST_F(JetTest, DeletingWhileWalkingASortedQueryVisitsEveryRowOnce) {
  const int centres[] = {3, 1, 2, 1, 3, 2, 1};
  for (int centre : centres) exec("INSERT INTO Comancenpre (Centro, [Salón]) VALUES (?, 1)", {centre});
  auto rs = open("SELECT * FROM Comancenpre ORDER BY Comancenpre.Centro, Comancenpre.Salón, Comancenpre.[Nº registro]");
  std::vector<int64_t> seen;
  while (!rs->eof()) {
    int32_t centre = 0;
    ASSERT_TRUE(get(*rs, "Centro").toInt32(centre, error_));
    seen.push_back(centre);
    ASSERT_TRUE(rs->deleteRecord(error_)) << error_.description;
    // The set stays on the deleted row: reading it is error 3167 until moveNext leaves it.
    Value gone;
    EXPECT_FALSE(rs->field("Centro", gone, error_));
    EXPECT_EQ(error_.number, 3167);
    ASSERT_TRUE(rs->moveNext(error_));
  }
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(open("Comancenpre")->recordCount(), 0);
}

// The set starts empty, so there is no row before the additions and it stays at its end until
// moveFirst. The two rows get Centro 5 and 6, and the table numbers them 1 and 2.
TEST_F(JetTest, AddEditAndAutoNumber) {
  auto rs = open("SELECT * FROM Comancenpre ORDER BY Centro");
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(rs->addNew(error_));
    ASSERT_TRUE(rs->setField("CENTRO", 5 + i, error_));
    ASSERT_TRUE(rs->setField("descripción PLATO", "Café con leche", error_));
    ASSERT_TRUE(rs->setField("Hora", Value(), error_));
    ASSERT_TRUE(rs->setField("Unidades", 1.5, error_));
    ASSERT_TRUE(rs->update(error_)) << error_.description;
  }
  EXPECT_TRUE(rs->eof());  // the current row stays the one before the additions
  ASSERT_TRUE(rs->moveFirst(error_));
  EXPECT_EQ(get(*rs, "Nº registro"), Value(1));
  // Only Unidades is set in this edit. The checks below on the same row show that the columns left
  // out keep their stored values.
  ASSERT_TRUE(rs->edit(error_));
  ASSERT_TRUE(rs->setField("Unidades", 3.0, error_));
  ASSERT_TRUE(rs->update(error_));

  // A second set reads the rows afresh, so these checks see what was stored and not what the first
  // set remembers.
  auto again = open("Comancenpre");
  ASSERT_EQ(again->recordCount(), 2);
  EXPECT_EQ(get(*again, "Unidades"), Value(3.0));
  EXPECT_EQ(get(*again, "Descripción plato"), Value("Café con leche"));
  EXPECT_TRUE(get(*again, "Hora").isNull());
  ASSERT_TRUE(again->moveNext(error_));
  EXPECT_EQ(get(*again, "nº registro"), Value(2));
  EXPECT_EQ(get(*again, "Centro"), Value(6));
}

// An added row is read back only when the set moves onto it. That is when the table's own form of
// a value shows, and also when a row deleted in the meantime is noticed.
TEST_F(JetTest, AnAddedRowReadsAsStoredOnceTheSetReachesIt) {
  exec("INSERT INTO Comancenpre (Centro) VALUES (1)");
  auto rs = open("SELECT * FROM Comancenpre ORDER BY Centro");
  const int centro = rs->fieldIndex("CENTRO");
  ASSERT_GE(centro, 0);
  EXPECT_EQ(rs->fieldIndex("Columna"), -1);
  // The -1 that fieldIndex gives for an unknown name can be passed on as a position and yields the
  // missing-column error, 3265.
  EXPECT_FALSE(rs->field(-1, error_));
  EXPECT_EQ(error_.number, 3265);
  // The codes are set as text in an INTEGER column. Until update the set gives back the text "7";
  // after it, the table holds the number 7.
  for (const char* code : {"7", "8"}) {
    ASSERT_TRUE(rs->addNew(error_));
    ASSERT_TRUE(rs->setField(centro, code, error_)) << error_.description;
    ASSERT_NE(rs->field(centro, error_), nullptr);
    EXPECT_EQ(*rs->field(centro, error_), Value(code));  // the value set, while adding
    ASSERT_TRUE(rs->update(error_)) << error_.description;
  }
  exec("DELETE FROM Comancenpre WHERE Centro=8");  // another program takes the second one

  ASSERT_TRUE(rs->moveFirst(error_));
  ASSERT_TRUE(rs->moveNext(error_));
  EXPECT_EQ(*rs->field(centro, error_), Value(7));  // as the table stores it: a number
  EXPECT_EQ(get(*rs, "Nº registro"), Value(2));
  // The move succeeds even though it passes over the vanished row and ends past the last one.
  ASSERT_TRUE(rs->moveNext(error_));
  EXPECT_TRUE(rs->eof());  // the row that left the table is not visited
  // Three rows were in the set, the first one plus 7 and 8. The count drops to 2 once the set has
  // found that 8 is gone.
  EXPECT_EQ(rs->recordCount(), 2);
}

// Refused are a text with two statements, a placeholder without a value, and a value without a
// placeholder.
TEST_F(JetTest, OneStatementATextAndEveryPlaceholderBound) {
  struct Case {
    const char* sql;
    std::vector<Value> parameters;
    int number;
  };
  const Case cases[] = {
      {"DELETE FROM Comancenpre; DROP TABLE Comancenpre", {}, 3075},
      {"INSERT INTO Comancenpre (Centro) VALUES (?)", {}, 3061},
      {"INSERT INTO Comancenpre (Centro) VALUES (?)", {1, 2}, 3061},
  };
  exec("INSERT INTO Comancenpre (Centro) VALUES (1)");
  for (const auto& c : cases) {
    EXPECT_FALSE(db_->execute(c.sql, c.parameters, error_)) << c.sql;
    EXPECT_EQ(error_.number, c.number) << c.sql << ": " << error_.description;
  }
  // The row is still there, so the DELETE before the semicolon did not run either: the text is
  // refused before any part of it takes effect.
  EXPECT_EQ(open("Comancenpre")->recordCount(), 1);
}

// A bound text with a quote and a statement in it is stored, matched and read back character for
// character.
TEST_F(JetTest, ValuesNeverChangeTheStatement) {
  const std::string hostile = "x'); DROP TABLE Comancenpre; --";
  exec("INSERT INTO Comancenpre (Centro, [Descripción plato]) VALUES (1, ?)", {hostile});
  auto rs = open("SELECT * FROM Comancenpre WHERE [Descripción plato]=?", {hostile});
  ASSERT_EQ(rs->recordCount(), 1);
  EXPECT_EQ(get(*rs, "Descripción plato"), Value(hostile));
}

TEST_F(JetTest, ErrorsCarryTheEngineNumbers) {
  struct Case {
    const char* source;
    int number;
  };
  // A missing table gives 3078 both by bare name and inside a SELECT. An unknown column gives
  // 3061, the same number as a placeholder without a value, and an unclosed bracket is a syntax
  // error, 3075.
  const Case cases[] = {
      {"SELECT * FROM NoHay", 3078},
      {"NoHay", 3078},
      {"SELECT [Columna que falta] FROM Comancenpre", 3061},
      {"SELECT * FROM [Comancenpre", 3075},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(db_->openRecordset(c.source, error_)) << c.source;
    EXPECT_EQ(error_.number, c.number) << c.source << ": " << error_.description;
  }
  // The table is still empty, so the set has no current row, and both reading a field and moving
  // on are error 3021.
  auto rs = open("Comancenpre");
  Value v;
  EXPECT_FALSE(rs->field("Centro", v, error_));
  EXPECT_EQ(error_.number, 3021);
  EXPECT_FALSE(rs->moveNext(error_));
  EXPECT_EQ(error_.number, 3021);
  exec("INSERT INTO Comancenpre (Centro) VALUES (1)");
  // Opened again because a set reads its rows when it opens; the old one would not show the new
  // row.
  rs = open("Comancenpre");
  EXPECT_FALSE(rs->field("Columna", v, error_));
  EXPECT_EQ(error_.number, 3265);
  // A grouped row stands for no single row of the table, so the set is read-only and deleting from
  // it is error 3027.
  auto readOnly = open("SELECT Centro, COUNT(*) AS n FROM Comancenpre GROUP BY Centro");
  EXPECT_FALSE(readOnly->deleteRecord(error_));
  EXPECT_EQ(error_.number, 3027);
}

TEST_F(JetTest, AMissingDatabaseIsAnErrorAndIsNotCreated) {
  const auto missing = env_.programFolder() / "PXTransi.MDB";
  EXPECT_FALSE(DBEngine::openDatabase(missing, error_));
  EXPECT_EQ(error_.number, 3024);
  // A file left behind by the failed open would count as an empty database, and the next open
  // would succeed with no tables in it.
  EXPECT_FALSE(std::filesystem::exists(missing));

  // Setting the name and the source reports nothing; refresh does the opening and returns the
  // error. The same control works again once its name is corrected.
  DataControl data;
  data.setDatabaseName(missing);
  data.setRecordSource("Comancenpre");
  EXPECT_FALSE(data.refresh(error_));
  EXPECT_EQ(error_.number, 3024);
  data.setDatabaseName(file_);
  ASSERT_TRUE(data.refresh(error_)) << error_.description;
  EXPECT_TRUE(data.recordset().eof());
}

// Covers True, dates between # signs, written month first or as ISO, and text in double quotes
// where a doubled quote stands for one.
TEST_F(JetTest, JetLiteralsAreTranslated) {
  exec(
      "INSERT INTO Comancenpre (Centro, Hora, [Descripción plato]) VALUES (True, #12/15/2026 13:05:00#, \"Té "
      "\"\"rojo\"\"\")");
  // Hora is a TEXT column, so the date literal has to become text that sorts before "2026-12-15
  // 13:05:00" for the row to be found.
  auto rs = open("SELECT * FROM Comancenpre WHERE Hora > #2026-12-15# AND Centro = True");
  ASSERT_EQ(rs->recordCount(), 1);
  EXPECT_EQ(get(*rs, "Hora"), Value("2026-12-15 13:05:00"));
  EXPECT_EQ(get(*rs, "Descripción plato"), Value("Té \"rojo\""));
  int h = 0, m = 0, s = 0;
  ASSERT_TRUE(get(*rs, "Hora").toTimeOfDay(h, m, s, error_));
  EXPECT_EQ(h * 100 + m, 1305);
}

TEST_F(JetTest, ARowThatLeftTheTableIsReportedAsDeleted) {
  exec("INSERT INTO Comancenpre (Centro) VALUES (1)");
  exec("INSERT INTO Comancenpre (Centro) VALUES (2)");
  auto first = open("SELECT * FROM Comancenpre ORDER BY Centro");
  auto second = open("SELECT * FROM Comancenpre ORDER BY Centro");
  ASSERT_TRUE(first->deleteRecord(error_));
  ASSERT_TRUE(first->moveNext(error_));
  ASSERT_TRUE(first->deleteRecord(error_));

  // The second set still holds both rows it read; neither is there to change.
  EXPECT_FALSE(second->deleteRecord(error_));
  EXPECT_EQ(error_.number, 3167) << error_.description;
  ASSERT_TRUE(second->moveNext(error_));
  // Neither edit nor setField notices that the row is gone; the error comes from update, when the
  // change is to be stored.
  ASSERT_TRUE(second->edit(error_));
  ASSERT_TRUE(second->setField("Centro", 5, error_));
  EXPECT_FALSE(second->update(error_));
  EXPECT_EQ(error_.number, 3167) << error_.description;
  // The failed update must not bring the row back as a new one.
  EXPECT_EQ(open("Comancenpre")->recordCount(), 0);
}

TEST_F(JetTest, TransactionsNestAndAnOpenOneIsRolledBackAtClose) {
  // Opens a new set through whatever db_ holds at the time of the call, so it also works after the
  // database is reopened below.
  auto count = [&] { return open("Comancenpre")->recordCount(); };
  ASSERT_TRUE(db_->beginTrans(error_)) << error_.description;
  exec("INSERT INTO Comancenpre (Centro) VALUES (1)");
  ASSERT_TRUE(db_->beginTrans(error_));
  exec("INSERT INTO Comancenpre (Centro) VALUES (2)");
  ASSERT_TRUE(db_->rollback(error_)) << error_.description;  // the inner level only
  ASSERT_TRUE(db_->beginTrans(error_));
  exec("INSERT INTO Comancenpre (Centro) VALUES (3)");
  ASSERT_TRUE(db_->commitTrans(error_));
  // The second inner level is committed but the outer one is still open, hence a depth of 1. Row 2
  // went with the inner rollback, so rows 1 and 3 make the count of 2 after the last commit.
  EXPECT_EQ(db_->transactionDepth(), 1);
  ASSERT_TRUE(db_->commitTrans(error_)) << error_.description;
  EXPECT_EQ(count(), 2);
  EXPECT_FALSE(db_->commitTrans(error_));
  EXPECT_EQ(error_.number, 3034);
  EXPECT_FALSE(db_->rollback(error_));
  EXPECT_EQ(error_.number, 3034);

  // The database is closed with the delete uncommitted; both rows must be back when the file is
  // opened again.
  ASSERT_TRUE(db_->beginTrans(error_));
  exec("DELETE FROM Comancenpre");
  db_.reset();
  db_ = DBEngine::openDatabase(file_, error_);
  ASSERT_TRUE(db_) << error_.description;
  EXPECT_EQ(count(), 2);
}

// A transaction over this file and an attached one ends in both or in neither.
TEST_F(JetTest, AnAttachedFilesTablesAreReachedByNameAndCommittedWithThisOnes) {
  struct Case {
    const char* name;
    const char* otherMode;
    bool walAfter;  // this file
  };
  // SQLite commits several files as one only with rollback journals; in WAL mode each file is
  // atomic just by itself. The second case therefore expects a set order of commits, and this file
  // in WAL mode afterwards.
  const Case cases[] = {{"both with a rollback journal", "delete", false},
                        {"the other in WAL mode: this one commits first", "wal", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New files for each case, because WAL mode is recorded in the database file and would carry
    // over.
    testsupport::TestEnvironment env;
    const auto mainFile = env.programFolder() / "PXTransi.MDB", otherFile = env.programFolder() / "PXDatos.MDB";
    for (const auto& file : {mainFile, otherFile}) std::ofstream(file).flush();
    {
      auto other = DBEngine::openDatabase(otherFile, error_);
      ASSERT_TRUE(other) << error_.description;
      // WAL mode stays with the file after this connection closes, so the file is attached below
      // in the mode chosen here.
      ASSERT_TRUE(other->execute(std::string("PRAGMA journal_mode = ") + c.otherMode, {}, error_));
      ASSERT_TRUE(other->execute("CREATE TABLE Comancenpre (Centro INTEGER, [Descripción plato] TEXT)", {}, error_));
      ASSERT_TRUE(other->execute("INSERT INTO Comancenpre VALUES (1, 'Sopa')", {}, error_));
    }
    auto both = DBEngine::openDatabase(mainFile, error_);
    ASSERT_TRUE(both) << error_.description;
    ASSERT_TRUE(both->execute("CREATE TABLE TransiComancenpre (Centro INTEGER, [Descripción plato] TEXT)", {}, error_));
    ASSERT_TRUE(both->attach(otherFile, error_)) << error_.description;
    // Adds the line to this file and deletes it from the attached one, leaving the transaction
    // open for the caller to end. The assertions leave only the lambda.
    const auto moveTheLine = [&] {
      ASSERT_TRUE(both->beginTrans(error_)) << error_.description;
      auto pending = both->openRecordset("comancenpre", error_);
      auto work = both->openRecordset("SELECT * FROM transicomancenpre", error_);
      ASSERT_TRUE(pending && work) << error_.description;
      ASSERT_TRUE(work->addNew(error_) && work->setField("centro", Value(1), error_) &&
                  work->setField("DESCRIPCIÓN PLATO", Value("Sopa"), error_) && work->update(error_) &&
                  pending->deleteRecord(error_))
          << error_.description;
    };
    // Opens the file on a connection of its own, so it counts only what was committed. A failure
    // gives -1, which matches none of the expected counts.
    const auto rows = [&](const std::filesystem::path& file, const char* table) {
      auto db = DBEngine::openDatabase(file, error_);
      auto rs = db ? db->openRecordset(table, error_) : nullptr;
      EXPECT_TRUE(rs) << error_.description;
      return rs ? rs->recordCount() : -1;
    };
    // The first round is rolled back and must leave both files as they were, 1 row and 0; the
    // second is committed and must change both, to 0 and 1.
    moveTheLine();
    ASSERT_TRUE(both->rollback(error_)) << error_.description;
    EXPECT_EQ(rows(otherFile, "Comancenpre"), 1);
    EXPECT_EQ(rows(mainFile, "TransiComancenpre"), 0);
    moveTheLine();
    ASSERT_TRUE(both->commitTrans(error_)) << error_.description;
    EXPECT_EQ(rows(otherFile, "Comancenpre"), 0);
    EXPECT_EQ(rows(mainFile, "TransiComancenpre"), 1);
    std::ifstream header(mainFile, std::ios::binary);
    char version[2] = {};
    header.seekg(18).read(version, 2);  // the file format's read and write versions: 2 in WAL mode
    EXPECT_EQ(version[0], c.walAfter ? 2 : 1);
  }
  EXPECT_FALSE(db_->attach(env_.programFolder() / "NoEsta.MDB", error_));
  EXPECT_EQ(error_.number, 3024);
  EXPECT_FALSE(std::filesystem::exists(env_.programFolder() / "NoEsta.MDB"));
}

// A second exclusive opener waits until the first one closes, while a shared opener gets in and
// reads at once.
TEST_F(JetTest, ExclusiveOpenersTakeTurnsAndSharedOnesAreNotHeldUp) {
  auto holder = DBEngine::openDatabase(file_, Sharing::Exclusive, error_);
  ASSERT_TRUE(holder) << error_.description;
  auto shared = DBEngine::openDatabase(file_, error_);
  ASSERT_TRUE(shared) << error_.description;
  EXPECT_EQ(shared->openRecordset("Comancenpre", error_)->recordCount(), 0);

  // The waiter opens on a thread of its own; the lock is the file's, so it
  // holds between threads as between processes.
  std::promise<int> opened;
  auto result = opened.get_future();
  // The thread has its own error object because error_ is in use on the main thread. It sends 0
  // when the open succeeded, otherwise the error number.
  std::thread waiter([&] {
    RunTimeError error;
    auto db = DBEngine::openDatabase(file_, Sharing::Exclusive, error);
    opened.set_value(db ? 0 : error.number);
  });
  // Running into this timeout is the expected result: after 300 ms the waiter is still held up.
  // The ten seconds below are only an upper limit, normally not used up.
  EXPECT_EQ(result.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  holder.reset();
  EXPECT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // The checks since the thread started are EXPECT and not ASSERT, since returning before this
  // join would destroy a running thread and end the program.
  waiter.join();
  EXPECT_EQ(result.get(), 0);
}

// Besides the folder's bytes, the file name has "%", "?" and "#", which have a meaning of their
// own in SQLite's URI file names and must still reach the disk unchanged.
TEST_F(JetTest, AFolderNameThatIsNotUtf8OpensItsDatabase) {
  const auto folder = env_.root() / std::string("Caf\xe9 Ni\xf1o");  // Windows-1252 bytes
  std::filesystem::create_directories(folder);
  const auto file = folder / "PXTransi 100%?#.MDB";
  std::ofstream(file).flush();
  auto db = DBEngine::openDatabase(file, error_);
  ASSERT_TRUE(db) << error_.description;
  ASSERT_TRUE(db->execute("CREATE TABLE TransiComancenpre (Centro INTEGER)", {}, error_)) << error_.description;
  ASSERT_TRUE(db->execute("INSERT INTO TransiComancenpre VALUES (4)", {}, error_));
  db.reset();
  EXPECT_GT(std::filesystem::file_size(file), 0u);  // the file named, not one of another name
  db = DBEngine::openDatabase(file, error_);
  ASSERT_TRUE(db) << error_.description;
  EXPECT_EQ(db->openRecordset("TransiComancenpre", error_)->recordCount(), 1);
}

TEST(JetValue, AssignmentToTypedVariables) {
  struct Case {
    Value value;
    int number;
    int16_t expected;
  };
  // Number 0 marks a conversion that succeeds. 2.5 gives 2 and 3.5 gives 4, as a half goes to the
  // even number; 40000 is above 32767, the largest 16-bit value, and is error 6.
  const Case cases[] = {
      {Value(), 94, 0},   {Value(40000), 6, 0}, {Value("abc"), 13, 0},  {Value(" 7 "), 0, 7},
      {Value(2.5), 0, 2}, {Value(3.5), 0, 4},   {Value("-12"), 0, -12}, {Value(""), 13, 0},
  };
  for (const auto& c : cases) {
    int16_t out = 0;
    // A new error for each case, so that a number left by an earlier one cannot pass for this
    // one's.
    RunTimeError error;
    EXPECT_EQ(c.value.toInt16(out, error), c.number == 0) << c.value.textOr("Null");
    EXPECT_EQ(error.number, c.number) << c.value.textOr("Null");
    if (c.number == 0) {
      EXPECT_EQ(out, c.expected);
    }
  }
  EXPECT_TRUE(Value(" 7").isNumeric());
  EXPECT_FALSE(Value("siete").isNumeric());
  EXPECT_FALSE(Value().isNumeric());
}

}  // namespace
