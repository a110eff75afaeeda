#include "platform/jet/Connection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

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

// The file name as an SQLite URI, byte for byte: SQLite decodes the %XX
// escapes itself, so a name that is not UTF-8 never passes through a QString.
QString fileUri(const std::filesystem::path& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : file.native()) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      uri += char(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return QString::fromLatin1(uri + "?mode=rw");  // mode=rw: never a new empty database
}

bool changesNames(const std::string& sql) {
  const size_t start = sql.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return false;
  std::string verb;
  for (size_t i = start; i < sql.size() && std::isalpha((unsigned char)sql[i]); ++i)
    verb += char(std::toupper((unsigned char)sql[i]));
  return verb == "CREATE" || verb == "ALTER" || verb == "DROP";
}

constexpr size_t kMaxStatements = 64;

}  // namespace

std::string foldName(std::string_view name) {
  if (std::all_of(name.begin(), name.end(), [](char c) { return (unsigned char)c < 0x80; })) {
    std::string folded(name);
    for (char& c : folded) c = char(std::tolower((unsigned char)c));
    return folded;
  }
  return QString::fromUtf8(name.data(), qsizetype(name.size())).toCaseFolded().toStdString();
}

std::shared_ptr<Connection> Connection::open(const std::filesystem::path& file, bool exclusive, RunTimeError& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = jetError(jeterrors::kFileNotFound, file.string());
    return nullptr;
  }
  static std::atomic<int> counter{0};
  std::shared_ptr<Connection> connection(new Connection);
  connection->file_ = file;
  if (exclusive) {
    // A lock of the whole file beside SQLite's own byte-range locks, which
    // it neither sees nor disturbs: it serialises the exclusive openers only.
    connection->lockFd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    int result = connection->lockFd_ < 0 ? -1 : 0;
    if (result == 0) do
        result = ::flock(connection->lockFd_, LOCK_EX);
      while (result != 0 && errno == EINTR);
    if (result != 0) {
      error = jetError(jeterrors::kCannotLock, file.string() + ": " + std::strerror(errno));
      return nullptr;
    }
  }
  connection->connectionName_ = QStringLiteral("jet-%1").arg(++counter);
  QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection->connectionName_);
  db.setConnectOptions("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000");
  db.setDatabaseName(fileUri(file));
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
  statements_.clear();
  schemaQuery_.reset();
  {
    // What a transaction left open is rolled back as the connection closes.
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    db.close();
  }
  QSqlDatabase::removeDatabase(connectionName_);
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool Connection::reloadNames(RunTimeError& error) {
  names_.clear();
  tables_.clear();
  QSqlQuery tables(QSqlDatabase::database(connectionName_, false));
  if (!tables.exec("SELECT name FROM sqlite_master WHERE type IN ('table','view')")) {
    error = fromSqlError(tables.lastError());
    return false;
  }
  std::vector<std::string> found;
  while (tables.next()) found.push_back(tables.value(0).toString().toStdString());
  for (const auto& table : found) {
    names_[foldName(table)] = table;
    const QSqlRecord record = QSqlDatabase::database(connectionName_, false).record(QString::fromStdString(table));
    auto& entry = tables_[foldName(table)];
    for (int i = 0; i < record.count(); ++i) {
      const std::string column = record.fieldName(i).toStdString();
      entry.byFolded.emplace(foldName(column), entry.columns.size());
      entry.columns.push_back(column);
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
  const auto it = tables_.find(foldName(table));
  return it == tables_.end() ? nullptr : &it->second.columns;
}

const std::string* Connection::column(std::string_view table, std::string_view anyCase) const {
  const auto it = tables_.find(foldName(table));
  if (it == tables_.end()) return nullptr;
  const auto at = it->second.byFolded.find(foldName(anyCase));
  return at == it->second.byFolded.end() ? nullptr : &it->second.columns[at->second];
}

QSqlQuery* Connection::run(const std::string& sql, const std::vector<Value>& parameters, RunTimeError& error) {
  const bool schema = changesNames(sql);
  auto it = statements_.find(sql);
  if (schema || it == statements_.end()) {
    // Programs that build their SQL with the values in it would fill the
    // cache without end.
    if (statements_.size() >= kMaxStatements) statements_.clear();
    auto query = std::make_unique<QSqlQuery>(QSqlDatabase::database(connectionName_, false));
    query->setForwardOnly(true);
    if (!query->prepare(QString::fromStdString(sql))) {
      error = fromSqlError(query->lastError());
      return nullptr;
    }
    if (schema) {
      // Statements prepared before may name what this one changes.
      statements_.clear();
      schemaQuery_ = std::move(query);
    } else {
      it = statements_.emplace(sql, std::move(query)).first;
    }
  }
  QSqlQuery& query = schema ? *schemaQuery_ : *it->second;
  for (int i = 0; i < int(parameters.size()); ++i) query.bindValue(i, toVariant(parameters[size_t(i)]));
  if (!query.exec()) {
    error = fromSqlError(query.lastError());
    query.finish();
    return nullptr;
  }
  if (schema && !reloadNames(error)) return nullptr;
  return &query;
}

bool Connection::control(const std::string& sql, RunTimeError& error) {
  QSqlQuery* query = run(sql, {}, error);
  if (!query) return false;
  query->finish();
  return true;
}

bool Connection::beginTrans(RunTimeError& error) {
  if (!control(depth_ == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT level" + std::to_string(depth_), error)) return false;
  ++depth_;
  return true;
}

bool Connection::commitTrans(RunTimeError& error) {
  if (depth_ == 0) {
    error = jetError(jeterrors::kCommitWithoutBegin);
    return false;
  }
  if (!control(depth_ == 1 ? "COMMIT" : "RELEASE level" + std::to_string(depth_ - 1), error)) return false;
  --depth_;
  return true;
}

bool Connection::rollback(RunTimeError& error) {
  if (depth_ == 0) {
    error = jetError(jeterrors::kCommitWithoutBegin);
    return false;
  }
  const std::string level = "level" + std::to_string(depth_ - 1);
  if (!control(depth_ == 1 ? "ROLLBACK" : "ROLLBACK TO " + level, error) ||
      (depth_ > 1 && !control("RELEASE " + level, error)))
    return false;
  --depth_;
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
