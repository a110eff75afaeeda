#include "platform/jet/Database.h"

#include <QSqlQuery>

#include "platform/jet/Connection.h"
#include "platform/jet/JetErrors.h"
#include "platform/jet/JetSql.h"

namespace platform::jet {

Database::Database(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}
Database::~Database() = default;

const std::filesystem::path& Database::file() const { return connection_->file(); }

std::unique_ptr<Recordset> Database::openRecordset(std::string_view source, const std::vector<Value>& parameters,
                                                   RunTimeError& error) {
  const Connection& names = *connection_;
  const sql::Translation translated =
      sql::translateSource(source, [&](std::string_view name) { return names.name(name); });
  if (!translated.error.empty()) {
    error = jetError(jeterrors::kSyntax, translated.error);
    return nullptr;
  }
  if (!translated.table.empty() && !connection_->columns(translated.table)) {
    error = jetError(jeterrors::kTableNotFound, translated.table);
    return nullptr;
  }
  std::unique_ptr<Recordset> recordset(new Recordset(connection_, translated.table));
  if (!recordset->load(translated.sql, parameters, error)) return nullptr;
  return recordset;
}

bool Database::execute(std::string_view jetSql, const std::vector<Value>& parameters, RunTimeError& error,
                       int* rowsAffected) {
  const Connection& names = *connection_;
  const sql::Translation translated = sql::translate(jetSql, [&](std::string_view name) { return names.name(name); });
  if (!translated.error.empty()) {
    error = jetError(jeterrors::kSyntax, translated.error);
    return false;
  }
  QSqlQuery* query = connection_->run(translated.sql, parameters, error);
  if (!query) return false;
  if (rowsAffected) *rowsAffected = query->numRowsAffected();
  query->finish();
  return true;
}

bool Database::beginTrans(RunTimeError& error) { return connection_->beginTrans(error); }
bool Database::commitTrans(RunTimeError& error) { return connection_->commitTrans(error); }
bool Database::rollback(RunTimeError& error) { return connection_->rollback(error); }
int Database::transactionDepth() const { return connection_->transactionDepth(); }

std::unique_ptr<Database> DBEngine::openDatabase(const std::filesystem::path& file, Sharing sharing,
                                                 RunTimeError& error) {
  auto connection = Connection::open(file, sharing == Sharing::Exclusive, error);
  if (!connection) return nullptr;
  return std::unique_ptr<Database>(new Database(std::move(connection)));
}

}  // namespace platform::jet
