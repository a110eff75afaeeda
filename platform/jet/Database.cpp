/*
 * Runs Jet statements as SQLite SQL over one Connection. The text is translated first, a
 * translation error ends the call as error 3075, and the SQL then runs with the caller's values as
 * its parameters. openRecordset loads the rows into a Recordset that shares the connection and
 * keeps it alive after the Database is gone, while execute gives back success and a change count.
 * Attaching and transactions go straight to the connection.
 */
#include "platform/jet/Database.h"

#include <cstring>
#include <fstream>

#include "platform/jet/Connection.h"
#include "platform/jet/JetErrors.h"

namespace platform::jet {

Database::Database(std::shared_ptr<Connection> connection) : connection_(std::move(connection)) {}
Database::~Database() = default;

const std::filesystem::path& Database::file() const { return connection_->file(); }

std::unique_ptr<Recordset> Database::openRecordset(std::string_view source, const std::vector<Value>& parameters,
                                                   RunTimeError& error) {
  const sql::Translation& translated = connection_->translate(source, true);
  if (!translated.error.empty()) {
    error = jetError(jeterrors::kSyntax, translated.error);
    return nullptr;
  }
  // Stays null when the source is not tied to a single table, such as a join; the Recordset then
  // has an empty table_ and refuses addNew, edit and deleteRecord with error 3027.
  std::shared_ptr<const ColumnNames> tableColumns;
  if (!translated.table.empty()) {
    tableColumns = connection_->columns(translated.table);
    if (!tableColumns) {
      error = jetError(jeterrors::kTableNotFound, translated.table);
      return nullptr;
    }
  }
  std::unique_ptr<Recordset> recordset(new Recordset(connection_, translated.table, std::move(tableColumns)));
  // The translation is kept by the connection only until the names change,
  // which the statement itself may do.
  const std::string sql = translated.sql;
  if (!recordset->load(sql, parameters, error)) return nullptr;
  return recordset;
}

bool Database::execute(std::string_view jetSql, const std::vector<Value>& parameters, RunTimeError& error,
                       int* rowsAffected) {
  const sql::Translation& translated = connection_->translate(jetSql, false);
  if (!translated.error.empty()) {
    error = jetError(jeterrors::kSyntax, translated.error);
    return false;
  }
  // Copied for the same reason as in openRecordset: a CREATE, for one, changes the names.
  const std::string sql = translated.sql;
  Statement* statement = connection_->run(sql, parameters, error);
  if (!statement) return false;
  if (rowsAffected) *rowsAffected = statement->changes();
  statement->finish();
  return true;
}

bool Database::attach(const std::filesystem::path& file, RunTimeError& error) {
  return connection_->attach(file, error);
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

bool DBEngine::isDatabaseFile(const std::filesystem::path& file) {
  static constexpr char kHeader[] = "SQLite format 3";  // 16 bytes with its NUL
  char header[sizeof kHeader] = {};
  std::ifstream in(file, std::ios::binary);
  // A file that cannot be opened or is shorter than 16 bytes fails the read, so both give false.
  return in.read(header, sizeof header) && std::memcmp(header, kHeader, sizeof header) == 0;
}

bool DBEngine::copyDatabase(const std::filesystem::path& file, const std::filesystem::path& copy, RunTimeError& error) {
  const auto connection = Connection::open(file, false, error);
  return connection && connection->copyTo(copy, error);
}

}  // namespace platform::jet
