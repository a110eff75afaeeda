#pragma once
// One SQLite connection behind a Database and the record sets opened on it:
// the Qt connection, the Unicode collation, the database's own names, the
// statements it has prepared, its transactions and its exclusive lock.
#include <QSqlDatabase>
#include <QSqlQuery>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/jet/Value.h"

namespace platform::jet {

// Names compare without regard to case for every letter (Ñ = ñ).
std::string foldName(std::string_view name);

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
  // The columns of a table (its own spelling), in their order.
  const std::vector<std::string>* columns(std::string_view table) const;
  // A column of a table in its own spelling, nullptr when the table has none.
  const std::string* column(std::string_view table, std::string_view anyCase) const;

  // Runs translated SQL with its values bound in order, on a statement
  // prepared once per text. The query is valid until the same text runs
  // again; read what it gives at once, then finish() it.
  QSqlQuery* run(const std::string& sql, const std::vector<Value>& parameters, RunTimeError& error);

  // Forgets the names after a statement that may have changed them.
  bool reloadNames(RunTimeError& error);

  // Nested transactions: the outermost is a transaction that takes the
  // write lock at once, the inner ones are savepoints.
  bool beginTrans(RunTimeError& error);
  bool commitTrans(RunTimeError& error);
  bool rollback(RunTimeError& error);
  int transactionDepth() const { return depth_; }

 private:
  Connection() = default;
  bool control(const std::string& sql, RunTimeError& error);

  std::filesystem::path file_;
  QString connectionName_;
  int lockFd_ = -1;
  int depth_ = 0;
  std::map<std::string, std::string> names_;  // folded -> own spelling
  struct Table {
    std::vector<std::string> columns;
    std::unordered_map<std::string, size_t> byFolded;
  };
  std::map<std::string, Table> tables_;  // folded table name
  std::unordered_map<std::string, std::unique_ptr<QSqlQuery>> statements_;
  std::unique_ptr<QSqlQuery> schemaQuery_;  // the last statement that changed names
};

QVariant toVariant(const Value& value);
Value fromVariant(const QVariant& value);

}  // namespace platform::jet
