#pragma once
// The database engine (DBEngine) over SQLite files that keep their Jet names
// (PXDatos.MDB is a SQLite database). Queries are written in Jet's dialect;
// values always go in as "?" parameters, in order.
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/jet/Recordset.h"
#include "platform/jet/Value.h"

namespace platform::jet {

class Database {
 public:
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  const std::filesystem::path& file() const;

  // `source`: a table name (brackets optional) or a SELECT.
  std::unique_ptr<Recordset> openRecordset(std::string_view source, const std::vector<Value>& parameters,
                                           RunTimeError& error);
  std::unique_ptr<Recordset> openRecordset(std::string_view source, RunTimeError& error) {
    return openRecordset(source, {}, error);
  }

  // An action query (INSERT, UPDATE, DELETE, CREATE ...).
  bool execute(std::string_view jetSql, const std::vector<Value>& parameters, RunTimeError& error,
               int* rowsAffected = nullptr);

  // The database `file` joins this one: its tables are reached by their
  // names through this database (a name that both have is this one's), and
  // this database's transactions take in both files. When both keep a
  // rollback journal, a transaction's changes to the two are committed as
  // one step: a stop at any moment, a power cut too, leaves all of them or
  // none. SQLite commits a database in WAL mode by itself, so when `file`
  // is in WAL mode this one takes WAL mode too, and its changes are always
  // the first committed: a stop between the two commits leaves this file's
  // changes and not the other's. A file that is not there is error 3024.
  bool attach(const std::filesystem::path& file, RunTimeError& error);

  // Transactions nest; the outermost one holds the database's write lock
  // until it ends, and one left open when the database closes is rolled
  // back. Record sets open across a rollback keep the rows they read.
  bool beginTrans(RunTimeError& error);
  bool commitTrans(RunTimeError& error);
  bool rollback(RunTimeError& error);
  int transactionDepth() const;

 private:
  friend class DBEngine;
  explicit Database(std::shared_ptr<Connection> connection);
  std::shared_ptr<Connection> connection_;
};

enum class Sharing {
  Shared,
  // Waits until no other exclusive opener of the file, in this process or
  // another, holds it, and holds it until the database closes. Shared
  // openers are not held up: this serialises the programs that ask for it.
  Exclusive,
};

class DBEngine {
 public:
  // A file that is not there is error 3024; it is never created.
  static std::unique_ptr<Database> openDatabase(const std::filesystem::path& file, RunTimeError& error) {
    return openDatabase(file, Sharing::Shared, error);
  }
  static std::unique_ptr<Database> openDatabase(const std::filesystem::path& file, Sharing sharing,
                                                RunTimeError& error);
  // Whether the file begins with the header of an SQLite database. A file
  // without it (one carried over from the Windows till, a text, a short
  // file) holds no database, whatever its name; an empty one holds no rows.
  static bool isDatabaseFile(const std::filesystem::path& file);
  // The database `file` in its committed state, into the file `copy` (a
  // live database's bytes as they lie may hold a writer's uncommitted pages,
  // with its journal beside them, or lack the commits still in its WAL).
  // The copy is of one moment: what writers commit while it is taken is not
  // in it. A writer's lock is waited for as long as a statement waits, then
  // the copy fails with error 3000.
  static bool copyDatabase(const std::filesystem::path& file, const std::filesystem::path& copy, RunTimeError& error);
};

}  // namespace platform::jet
