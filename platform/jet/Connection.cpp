#include "platform/jet/Connection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <sqlite3.h>

#include <atomic>

#include "platform/jet/JetErrors.h"

namespace platform::jet {
namespace {

// SQLite folds only ASCII; Jet compares text without regard to case for every
// letter. Replacing NOCASE on our connections makes columns declared
// COLLATE NOCASE compare "ÑANDÚ" equal to "ñandú".
int compareNoCase(void*, int lengthA, const void* a, int lengthB, const void* b) {
  const QString left = QString::fromUtf8(static_cast<const char*>(a), lengthA);
  const QString right = QString::fromUtf8(static_cast<const char*>(b), lengthB);
  return left.compare(right, Qt::CaseInsensitive);
}

bool registerCollation(const QSqlDatabase& db) {
  const QVariant handle = db.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return false;
  sqlite3* sqlite = *static_cast<sqlite3* const*>(handle.constData());
  return sqlite && sqlite3_create_collation(sqlite, "NOCASE", SQLITE_UTF8, nullptr, compareNoCase) == SQLITE_OK;
}

std::string afterColon(const QString& text) {
  const qsizetype colon = text.indexOf(':');
  return (colon < 0 ? text : text.mid(colon + 1).trimmed()).toStdString();
}

RunTimeError fromSqlError(const QSqlError& error) {
  const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
  if (text.startsWith("no such table")) return jetError(jeterrors::kTableNotFound, afterColon(text));
  if (text.startsWith("no such column")) return jetError(jeterrors::kTooFewParameters, afterColon(text));
  if (text.contains("not a database")) return jetError(jeterrors::kUnrecognizedFormat);
  if (text.contains("syntax error")) return jetError(jeterrors::kSyntax, text.toStdString());
  return jetError(jeterrors::kGeneral, text.toStdString());
}

}  // namespace

std::string foldName(std::string_view name) {
  return QString::fromUtf8(name.data(), qsizetype(name.size())).toCaseFolded().toStdString();
}

std::shared_ptr<Connection> Connection::open(const std::filesystem::path& file, RunTimeError& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = jetError(jeterrors::kFileNotFound, file.string());
    return nullptr;
  }
  static std::atomic<int> counter{0};
  std::shared_ptr<Connection> connection(new Connection);
  connection->file_ = file;
  connection->connectionName_ = QStringLiteral("jet-%1").arg(++counter);
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection->connectionName_);
  // mode=rw: a missing file is an error, never a new empty database.
  db.setConnectOptions("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000");
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
  db.setDatabaseName(url.toString(QUrl::FullyEncoded) + "?mode=rw");
  if (!db.open()) {
    error = fromSqlError(db.lastError());
    return nullptr;
  }
  if (!registerCollation(db)) {
    error = jetError(jeterrors::kGeneral, "no se pudo registrar la intercalación");
    return nullptr;
  }
  if (!connection->reloadNames(error)) return nullptr;
  return connection;
}

Connection::~Connection() {
  {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(connectionName_);
}

QSqlQuery Connection::newQuery() const { return QSqlQuery(QSqlDatabase::database(connectionName_, false)); }

bool Connection::reloadNames(RunTimeError& error) {
  names_.clear();
  columns_.clear();
  QSqlQuery tables = newQuery();
  if (!tables.exec("SELECT name FROM sqlite_master WHERE type IN ('table','view')")) {
    error = fromSqlError(tables.lastError());
    return false;
  }
  std::vector<std::string> found;
  while (tables.next()) found.push_back(tables.value(0).toString().toStdString());
  for (const auto& table : found) {
    names_[foldName(table)] = table;
    const QSqlRecord record = QSqlDatabase::database(connectionName_, false).record(QString::fromStdString(table));
    auto& list = columns_[foldName(table)];
    for (int i = 0; i < record.count(); ++i) {
      const std::string column = record.fieldName(i).toStdString();
      list.push_back(column);
      names_.emplace(foldName(column), column);
    }
  }
  return true;
}

std::optional<std::string> Connection::name(std::string_view anyCase) const {
  const auto it = names_.find(foldName(anyCase));
  if (it == names_.end()) return std::nullopt;
  return it->second;
}

const std::vector<std::string>* Connection::columns(std::string_view table) const {
  const auto it = columns_.find(foldName(table));
  return it == columns_.end() ? nullptr : &it->second;
}

bool Connection::run(QSqlQuery& query, const std::string& sql, const std::vector<Value>& parameters,
                     RunTimeError& error) {
  if (!query.prepare(QString::fromStdString(sql))) {
    error = fromSqlError(query.lastError());
    return false;
  }
  for (const auto& parameter : parameters) query.addBindValue(toVariant(parameter));
  if (!query.exec()) {
    error = fromSqlError(query.lastError());
    return false;
  }
  return true;
}

QVariant toVariant(const Value& value) {
  struct Visitor {
    QVariant operator()(std::monostate) const { return QVariant(); }
    QVariant operator()(int64_t v) const { return QVariant(qlonglong(v)); }
    QVariant operator()(double v) const { return QVariant(v); }
    QVariant operator()(const std::string& v) const { return QVariant(QString::fromStdString(v)); }
  };
  return std::visit(Visitor{}, value.data());
}

Value fromVariant(const QVariant& value) {
  if (value.isNull()) return Value();
  switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
      return Value(int64_t(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
      return Value(value.toDouble());
    default:
      return Value(value.toString().toStdString());
  }
}

}  // namespace platform::jet
