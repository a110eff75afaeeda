#pragma once
// One SQLite connection behind a Database and the record sets opened on it:
// the Qt connection, the Unicode collation and the database's own names.
#include <QSqlDatabase>
#include <QSqlQuery>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/jet/Value.h"

namespace platform::jet {

// Names compare without regard to case for every letter (Ñ = ñ).
std::string foldName(std::string_view name);

class Connection {
 public:
  ~Connection();
  static std::shared_ptr<Connection> open(const std::filesystem::path& file, RunTimeError& error);

  const std::filesystem::path& file() const { return file_; }

  // The database's own spelling of a table or column name.
  std::optional<std::string> name(std::string_view anyCase) const;
  // The columns of a table (its own spelling), in their order.
  const std::vector<std::string>* columns(std::string_view table) const;

  QSqlQuery newQuery() const;
  // Runs translated SQL on a query of newQuery() with its values bound in order.
  bool run(QSqlQuery& query, const std::string& sql, const std::vector<Value>& parameters, RunTimeError& error);

  // Forgets the names after a statement that may have changed them.
  bool reloadNames(RunTimeError& error);

 private:
  Connection() = default;

  std::filesystem::path file_;
  QString connectionName_;
  std::map<std::string, std::string> names_;                 // folded -> own spelling
  std::map<std::string, std::vector<std::string>> columns_;  // folded table -> columns
};

QVariant toVariant(const Value& value);
Value fromVariant(const QVariant& value);

}  // namespace platform::jet
