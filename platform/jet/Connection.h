#pragma once
// One SQLite connection behind a Database and the record sets opened on it:
// the Unicode collation, the database's own names, the statements it has
// prepared (with the columns each gives), the Jet SQL it has translated, its
// transactions and its exclusive lock. Values pass between SQLite and Value
// directly, with no conversion on the way.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/jet/JetSql.h"
#include "platform/jet/Value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::jet {

// Names compare without regard to case for every letter (Ñ = ñ).
std::string foldName(std::string_view name);

// A list of column names found by any spelling: each spelling is folded
// once, the first time it is asked for.
class ColumnNames {
 public:
  void add(std::string name);
  const std::vector<std::string>& names() const { return names_; }
  // The position of the column, -1 when there is none.
  int find(std::string_view anyCase) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::vector<std::string> names_;
  std::unordered_map<std::string, int> byFolded_;
  mutable std::unordered_map<std::string, int, Hash, std::equal_to<>> bySpelling_;
};

// A prepared statement. Between run() and finish() its rows are read in order.
class Statement {
 public:
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool atRow() const { return atRow_; }
  bool next(RunTimeError& error);
  // The columns of its rows, by name; a row id that a translated SELECT
  // carries first (sql::kRowIdColumn) is not one of them.
  const std::shared_ptr<const ColumnNames>& columns() const { return columns_; }
  Value value(int column) const;
  // Every column's value of the current row, added to `values`.
  void appendRow(std::vector<Value>& values) const;
  // The current row's id, for a statement that carries one.
  int64_t rowId() const;
  // Rows the statement changed, and the row id of the last one it added.
  int changes() const;
  int64_t lastInsertId() const;
  void finish();

 private:
  friend class Connection;
  explicit Statement(sqlite3_stmt* statement);
  bool step(RunTimeError& error);

  sqlite3_stmt* statement_;
  std::shared_ptr<const ColumnNames> columns_;
  int first_ = 0;  // 1 when the row id comes first
  bool atRow_ = false;
};

class Connection {
 public:
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  // `exclusive`: waits until no other exclusive opener of the file holds it,
  // and holds it until the connection closes.
  static std::shared_ptr<Connection> open(const std::filesystem::path& file, bool exclusive, RunTimeError& error);

  const std::filesystem::path& file() const { return file_; }

  // The database's own spelling of a table or column name.
  std::optional<std::string> name(std::string_view anyCase) const;
  // The columns of a table (its own spelling), in their order; nullptr when
  // there is no such table. Valid until the names change.
  std::shared_ptr<const ColumnNames> columns(std::string_view table) const;

  // Jet SQL in SQLite's dialect, translated once per text while the names
  // stay the same. `source`: a record set's table name or SELECT.
  const sql::Translation& translate(std::string_view jetSql, bool source);

  // Runs translated SQL with its values bound in order, on a statement
  // prepared once per text. The statement is valid until the same text runs
  // again; read what it gives at once, then finish() it.
  Statement* run(const std::string& sql, const std::vector<Value>& parameters, RunTimeError& error);

  // Forgets the names after a statement that may have changed them.
  bool reloadNames(RunTimeError& error);

  // The database in its committed state into the file `copy`: what a
  // writer has not committed is not in it, nor what one commits while the
  // copy is taken. A writer's lock is waited for as long as a statement
  // waits.
  bool copyTo(const std::filesystem::path& copy, RunTimeError& error);

  // Another database file on this connection (Database::attach).
  bool attach(const std::filesystem::path& file, RunTimeError& error);

  // Nested transactions: the outermost is a transaction that takes the
  // write lock at once, the inner ones are savepoints.
  bool beginTrans(RunTimeError& error);
  bool commitTrans(RunTimeError& error);
  bool rollback(RunTimeError& error);
  int transactionDepth() const { return depth_; }

 private:
  Connection() = default;
  bool control(const std::string& sql, const std::vector<Value>& parameters, RunTimeError& error);
  bool control(const std::string& sql, RunTimeError& error) { return control(sql, {}, error); }
  // `schema`: "main" or an attached database's name.
  bool inWalMode(const std::string& schema, bool& wal, RunTimeError& error);
  // A commit of `schema` that has returned survives a power cut.
  bool commitsDurably(const std::string& schema, RunTimeError& error);
  // The tables and columns of one schema, unless a schema before it has
  // the table's name.
  bool loadNames(const std::string& schema, RunTimeError& error);
  bool copyFile(const std::filesystem::path& copy, RunTimeError& error);
  bool backUp(const std::filesystem::path& copy, RunTimeError& error);
  std::unique_ptr<Statement> prepare(const std::string& sql, RunTimeError& error);

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  int lockFd_ = -1;
  int depth_ = 0;
  int attached_ = 0;
  std::map<std::string, std::string> names_;                          // folded -> own spelling
  std::map<std::string, std::shared_ptr<const ColumnNames>> tables_;  // folded table name
  std::unordered_map<std::string, std::unique_ptr<Statement>> statements_;
  std::unique_ptr<Statement> schemaStatement_;                         // the last statement that changed names
  std::unordered_map<std::string, sql::Translation> translations_[2];  // statements, sources
};

}  // namespace platform::jet
