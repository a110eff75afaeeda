#include "platform/jet/Connection.h"

#include <QString>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>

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

std::string afterColon(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::string(text);
  text.remove_prefix(colon + 1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return std::string(text);
}

RunTimeError engineError(const std::string& text) {
  if (text.starts_with("no such table")) return jetError(jeterrors::kTableNotFound, afterColon(text));
  if (text.starts_with("no such column")) return jetError(jeterrors::kTooFewParameters, afterColon(text));
  if (text.find("not a database") != std::string::npos) return jetError(jeterrors::kUnrecognizedFormat);
  if (text.find("syntax error") != std::string::npos) return jetError(jeterrors::kSyntax, text);
  return jetError(jeterrors::kGeneral, text);
}

RunTimeError engineError(sqlite3* db) { return engineError(db ? sqlite3_errmsg(db) : "out of memory"); }

// The file name as an SQLite URI, byte for byte: SQLite decodes the %XX
// escapes itself, so a name that is not UTF-8 reaches the file system as it is.
// `mode` "rw" never makes a new empty database; "rwc" does.
std::string fileUri(const std::filesystem::path& file, const char* mode) {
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
  return uri + "?mode=" + mode;
}

bool changesNames(const std::string& sql) {
  const size_t start = sql.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return false;
  std::string verb;
  for (size_t i = start; i < sql.size() && std::isalpha((unsigned char)sql[i]); ++i)
    verb += char(std::toupper((unsigned char)sql[i]));
  return verb == "CREATE" || verb == "ALTER" || verb == "DROP";
}

std::string quotedName(std::string_view name) {
  std::string quoted = "\"";
  for (const char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

bool bind(sqlite3_stmt* statement, int at, const Value& value) {
  struct Visitor {
    sqlite3_stmt* s;
    int at;
    int operator()(std::monostate) const { return sqlite3_bind_null(s, at); }
    int operator()(int64_t v) const { return sqlite3_bind_int64(s, at, v); }
    int operator()(double v) const { return sqlite3_bind_double(s, at, v); }
    int operator()(const std::string& v) const {
      return sqlite3_bind_text64(s, at, v.data(), v.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  };
  return std::visit(Visitor{statement, at}, value.data()) == SQLITE_OK;
}

// Programs that build their SQL with the values in it would fill the caches
// without end.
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

void ColumnNames::add(std::string name) {
  byFolded_.emplace(foldName(name), int(names_.size()));
  names_.push_back(std::move(name));
}

int ColumnNames::find(std::string_view anyCase) const {
  if (const auto known = bySpelling_.find(anyCase); known != bySpelling_.end()) return known->second;
  const auto it = byFolded_.find(foldName(anyCase));
  const int at = it == byFolded_.end() ? -1 : it->second;
  bySpelling_.emplace(std::string(anyCase), at);
  return at;
}

Statement::Statement(sqlite3_stmt* statement) : statement_(statement) {
  const int count = sqlite3_column_count(statement_);
  first_ = count > 0 && std::strcmp(sqlite3_column_name(statement_, 0), sql::kRowIdColumn) == 0 ? 1 : 0;
  auto columns = std::make_shared<ColumnNames>();
  for (int i = first_; i < count; ++i) columns->add(sqlite3_column_name(statement_, i));
  columns_ = std::move(columns);
}

Statement::~Statement() { sqlite3_finalize(statement_); }

bool Statement::step(RunTimeError& error) {
  const int result = sqlite3_step(statement_);
  atRow_ = result == SQLITE_ROW;
  if (atRow_ || result == SQLITE_DONE) return true;
  error = engineError(sqlite3_db_handle(statement_));
  finish();
  return false;
}

bool Statement::next(RunTimeError& error) { return !atRow_ || step(error); }

namespace {

// The value of a column, made in place by `make`.
template <typename Make>
decltype(auto) columnValue(sqlite3_stmt* statement, int at, Make&& make) {
  switch (sqlite3_column_type(statement, at)) {
    case SQLITE_INTEGER:
      return make(int64_t(sqlite3_column_int64(statement, at)));
    case SQLITE_FLOAT:
      return make(sqlite3_column_double(statement, at));
    case SQLITE_NULL:
      return make();
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, at));
      return make(std::string(text, size_t(sqlite3_column_bytes(statement, at))));
    }
  }
}

}  // namespace

Value Statement::value(int column) const {
  return columnValue(statement_, first_ + column, [](auto&&... v) { return Value(std::forward<decltype(v)>(v)...); });
}

void Statement::appendRow(std::vector<Value>& values) const {
  const int count = sqlite3_column_count(statement_);
  values.reserve(values.size() + size_t(count - first_));
  for (int at = first_; at < count; ++at)
    columnValue(statement_, at,
                [&](auto&&... v) -> Value& { return values.emplace_back(std::forward<decltype(v)>(v)...); });
}

int64_t Statement::rowId() const { return first_ ? sqlite3_column_int64(statement_, 0) : 0; }

int Statement::changes() const { return sqlite3_changes(sqlite3_db_handle(statement_)); }

int64_t Statement::lastInsertId() const { return sqlite3_last_insert_rowid(sqlite3_db_handle(statement_)); }

void Statement::finish() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  atRow_ = false;
}

std::shared_ptr<Connection> Connection::open(const std::filesystem::path& file, bool exclusive, RunTimeError& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = jetError(jeterrors::kFileNotFound, file.string());
    return nullptr;
  }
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
  if (sqlite3_open_v2(fileUri(file, "rw").c_str(), &connection->db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    error = engineError(connection->db_);
    return nullptr;
  }
  sqlite3_busy_timeout(connection->db_, 5000);
  if (sqlite3_create_collation(connection->db_, "NOCASE", SQLITE_UTF8, nullptr, compareNoCase) != SQLITE_OK) {
    error = jetError(jeterrors::kGeneral, "no se pudo registrar la intercalación");
    return nullptr;
  }
  if (!connection->commitsDurably("main", error) || !connection->reloadNames(error)) return nullptr;
  return connection;
}

Connection::~Connection() {
  statements_.clear();
  schemaStatement_.reset();
  // What a transaction left open is rolled back as the connection closes.
  sqlite3_close_v2(db_);
  if (lockFd_ >= 0) ::close(lockFd_);
}

std::unique_ptr<Statement> Connection::prepare(const std::string& sql, RunTimeError& error) {
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), int(sql.size()), &statement, &tail) != SQLITE_OK) {
    error = engineError(db_);
    return nullptr;
  }
  std::unique_ptr<Statement> prepared(statement ? new Statement(statement) : nullptr);
  // One statement a text: what follows a first statement is refused, never
  // ignored.
  if (!prepared || std::string_view(tail, size_t(sql.data() + sql.size() - tail)).find_first_not_of(" \t\r\n;") !=
                       std::string_view::npos) {
    error = jetError(jeterrors::kSyntax, sql);
    return nullptr;
  }
  return prepared;
}

namespace {

// The texts of one column of every row a statement gives.
bool readColumn(Statement& statement, int column, std::vector<std::string>& out, RunTimeError& error) {
  for (; statement.atRow(); statement.next(error)) out.push_back(statement.value(column).textOr(""));
  return !error;
}

}  // namespace

bool Connection::reloadNames(RunTimeError& error) {
  names_.clear();
  tables_.clear();
  for (auto& cache : translations_) cache.clear();
  RunTimeError failure;
  const auto schemas = prepare("SELECT name FROM pragma_database_list WHERE name<>'temp' ORDER BY seq", failure);
  std::vector<std::string> found;
  if (!schemas || !schemas->step(failure) || !readColumn(*schemas, 0, found, failure)) {
    error = failure;
    return false;
  }
  for (const auto& schema : found)
    if (!loadNames(schema, error)) return false;
  return true;
}

bool Connection::loadNames(const std::string& schema, RunTimeError& error) {
  RunTimeError failure;
  const auto tables =
      prepare("SELECT name FROM " + quotedName(schema) + ".sqlite_master WHERE type IN ('table','view')", failure);
  std::vector<std::string> found;
  if (!tables || !tables->step(failure) || !readColumn(*tables, 0, found, failure)) {
    error = failure;
    return false;
  }
  for (const auto& table : found) {
    if (tables_.contains(foldName(table))) continue;  // SQLite takes the first schema's
    names_[foldName(table)] = table;
    const auto info = prepare("PRAGMA " + quotedName(schema) + ".table_info(" + quotedName(table) + ")", failure);
    std::vector<std::string> columnNames;
    if (!info || !info->step(failure) || !readColumn(*info, 1, columnNames, failure)) {
      error = failure;
      return false;
    }
    auto columns = std::make_shared<ColumnNames>();
    for (auto& column : columnNames) {
      names_.emplace(foldName(column), column);
      columns->add(std::move(column));
    }
    tables_[foldName(table)] = std::move(columns);
  }
  return true;
}

std::optional<std::string> Connection::name(std::string_view anyCase) const {
  const auto it = names_.find(foldName(anyCase));
  if (it == names_.end()) return std::nullopt;
  return it->second;
}

std::shared_ptr<const ColumnNames> Connection::columns(std::string_view table) const {
  const auto it = tables_.find(foldName(table));
  return it == tables_.end() ? nullptr : it->second;
}

const sql::Translation& Connection::translate(std::string_view jetSql, bool source) {
  auto& cache = translations_[source ? 1 : 0];
  const std::string key(jetSql);
  if (const auto known = cache.find(key); known != cache.end()) return known->second;
  if (cache.size() >= kMaxStatements) cache.clear();
  const auto names = [this](std::string_view name) { return this->name(name); };
  return cache.emplace(key, source ? sql::translateSource(jetSql, names) : sql::translate(jetSql, names)).first->second;
}

Statement* Connection::run(const std::string& sql, const std::vector<Value>& parameters, RunTimeError& error) {
  const bool schema = changesNames(sql);
  auto it = statements_.find(sql);
  if (schema || it == statements_.end()) {
    if (statements_.size() >= kMaxStatements) statements_.clear();
    auto statement = prepare(sql, error);
    if (!statement) return nullptr;
    if (schema) {
      // Statements prepared before may name what this one changes.
      statements_.clear();
      schemaStatement_ = std::move(statement);
    } else {
      it = statements_.emplace(sql, std::move(statement)).first;
    }
  }
  Statement& statement = schema ? *schemaStatement_ : *it->second;
  statement.finish();  // a caller that stopped reading early left it mid-way
  if (int(parameters.size()) != sqlite3_bind_parameter_count(statement.statement_)) {
    error =
        jetError(jeterrors::kTooFewParameters, std::to_string(parameters.size()) + " valores para " +
                                                   std::to_string(sqlite3_bind_parameter_count(statement.statement_)));
    return nullptr;
  }
  for (size_t i = 0; i < parameters.size(); ++i)
    if (!bind(statement.statement_, int(i + 1), parameters[i])) {
      error = engineError(db_);
      statement.finish();
      return nullptr;
    }
  if (!statement.step(error)) return nullptr;
  if (schema && !reloadNames(error)) return nullptr;
  return &statement;
}

bool Connection::control(const std::string& sql, const std::vector<Value>& parameters, RunTimeError& error) {
  Statement* statement = run(sql, parameters, error);
  if (!statement) return false;
  statement->finish();
  return true;
}

bool Connection::copyTo(const std::filesystem::path& copy, RunTimeError& error) {
  // A read transaction keeps writers out of the file while its bytes are
  // read, and in WAL mode holds the moment the copy is of; its first read
  // waits for a writer's lock and rolls back what a writer that died left
  // in the file.
  if (!control("BEGIN", error)) return false;
  bool wal = false;
  const bool copied = control("SELECT count(*) FROM sqlite_master", error) && inWalMode("main", wal, error) &&
                      (wal ? backUp(copy, error) : copyFile(copy, error));
  RunTimeError ignored;
  control("ROLLBACK", ignored);
  return copied;
}

bool Connection::inWalMode(const std::string& schema, bool& wal, RunTimeError& error) {
  Statement* mode = run("PRAGMA " + quotedName(schema) + ".journal_mode", {}, error);
  if (!mode) return false;
  wal = mode->atRow() && foldName(mode->value(0).textOr("")) == "wal";
  mode->finish();
  return true;
}

bool Connection::commitsDurably(const std::string& schema, RunTimeError& error) {
  // With a rollback journal the commit is the journal's removal, and FULL
  // leaves that removal unsynced: a power cut soon after brings the journal
  // back and the next opening undoes the commit. EXTRA syncs its folder too.
  return control("PRAGMA " + quotedName(schema) + ".synchronous = EXTRA", error);
}

bool Connection::copyFile(const std::filesystem::path& copy, RunTimeError& error) {
  // Through the connection's own handle: closing any other handle of the
  // file in this process would drop the connection's locks.
  sqlite3_file* file = nullptr;
  sqlite3_int64 size = 0;
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods ||
      file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
    error = jetError(jeterrors::kGeneral, file_.string());
    return false;
  }
  std::ofstream out(copy, std::ios::binary | std::ios::trunc);
  std::vector<char> buffer(1 << 16);
  for (sqlite3_int64 at = 0; out && at < size;) {
    const int count = int(std::min<sqlite3_int64>(sqlite3_int64(buffer.size()), size - at));
    if (const int result = file->pMethods->xRead(file, buffer.data(), count, at); result != SQLITE_OK) {
      error = engineError(sqlite3_errstr(result));
      return false;
    }
    out.write(buffer.data(), count);
    at += count;
  }
  out.close();
  if (!out) {
    error = errors::writeError(errno);
    return false;
  }
  return true;
}

bool Connection::backUp(const std::filesystem::path& copy, RunTimeError& error) {
  // In WAL mode the file lacks the commits still in the WAL: SQLite's own
  // backup copies the pages of the read transaction's moment from wherever
  // they lie. The copy keeps the database's WAL mode.
  sqlite3* target = nullptr;
  int result = sqlite3_open_v2(fileUri(copy, "rwc").c_str(), &target,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, nullptr);
  if (result == SQLITE_OK) {
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", db_, "main");
    result = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(target);
    const int finished = sqlite3_backup_finish(backup);
    result = result == SQLITE_DONE ? finished : result;
  }
  // A full disk is the same error as when the file's bytes are copied.
  if (result != SQLITE_OK) error = (result & 0xff) == SQLITE_FULL ? errors::writeError(ENOSPC) : engineError(target);
  sqlite3_close(target);
  return result == SQLITE_OK;
}

bool Connection::attach(const std::filesystem::path& file, RunTimeError& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = jetError(jeterrors::kFileNotFound, file.string());
    return false;
  }
  const std::string schema = "attached" + std::to_string(++attached_);
  bool wal = false, attachedWal = false;
  if (!control("ATTACH DATABASE ? AS " + quotedName(schema), {Value(fileUri(file, "rw"))}, error) ||
      !commitsDurably(schema, error) || !inWalMode("main", wal, error) || !inWalMode(schema, attachedWal, error))
    return false;
  // SQLite commits the files of a transaction together only when each keeps
  // a rollback journal. Otherwise it commits them one by one: those in WAL
  // mode first, this one first of them, then those with a journal.
  if (attachedWal && !wal && (!control("PRAGMA main.journal_mode = WAL", error) || !inWalMode("main", wal, error)))
    return false;
  if (attachedWal && !wal) {
    error = jetError(jeterrors::kGeneral, file_.string() + ": no pasa al modo WAL");
    return false;
  }
  return reloadNames(error);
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

}  // namespace platform::jet
