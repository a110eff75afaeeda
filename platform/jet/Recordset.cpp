#include "platform/jet/Recordset.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/jet/Connection.h"
#include "platform/jet/JetErrors.h"
#include "platform/jet/JetSql.h"

namespace platform::jet {

namespace {
std::string bracket(std::string_view name) { return "[" + std::string(name) + "]"; }
}  // namespace

Recordset::Recordset(std::shared_ptr<Connection> connection, std::string table)
    : connection_(std::move(connection)), table_(std::move(table)) {}

Recordset::~Recordset() = default;

bool Recordset::load(const std::string& sql, const std::vector<Value>& parameters, RunTimeError& error) {
  QSqlQuery* found = connection_->run(sql, parameters, error);
  if (!found) return false;
  QSqlQuery& query = *found;
  const QSqlRecord record = query.record();
  const int first = table_.empty() ? 0 : 1;  // an updatable set carries its row id first
  for (int i = first; i < record.count(); ++i) {
    fields_.push_back(record.fieldName(i).toStdString());
    index_.emplace(foldName(fields_.back()), i - first);
  }
  while (query.next()) {
    Row row;
    if (!table_.empty()) row.rowId = query.value(0).toLongLong();
    for (int i = first; i < record.count(); ++i) row.values.push_back(fromVariant(query.value(i)));
    rows_.push_back(std::move(row));
  }
  query.finish();
  position_ = 0;
  return true;
}

bool Recordset::eof() const { return position_ >= rows_.size(); }
bool Recordset::bof() const { return beforeFirst_ || rows_.empty(); }

long Recordset::recordCount() const {
  long count = 0;
  for (const auto& row : rows_) count += row.deleted ? 0 : 1;
  return count;
}

bool Recordset::moveFirst(RunTimeError& error) {
  cancelUpdate();
  size_t i = 0;
  while (i < rows_.size() && rows_[i].deleted) ++i;
  if (i == rows_.size()) {
    error = jetError(jeterrors::kNoCurrentRecord);
    return false;
  }
  position_ = i;
  beforeFirst_ = false;
  return true;
}

bool Recordset::moveNext(RunTimeError& error) {
  cancelUpdate();
  if (eof()) {
    error = jetError(jeterrors::kNoCurrentRecord);
    return false;
  }
  do ++position_;
  while (position_ < rows_.size() && rows_[position_].deleted);
  beforeFirst_ = false;
  return true;
}

int Recordset::fieldIndex(std::string_view name) const {
  const std::string key(name);
  if (const auto known = spelled_.find(key); known != spelled_.end()) return known->second;
  const auto it = index_.find(foldName(name));
  const int at = it == index_.end() ? -1 : it->second;
  spelled_.emplace(key, at);
  return at;
}

bool Recordset::hasField(std::string_view name) const { return fieldIndex(name) >= 0; }

bool Recordset::current(RunTimeError& error) const {
  if (eof()) {
    error = jetError(jeterrors::kNoCurrentRecord);
    return false;
  }
  if (rows_[position_].deleted) {
    error = jetError(jeterrors::kRecordDeleted);
    return false;
  }
  return true;
}

bool Recordset::field(std::string_view name, Value& out, RunTimeError& error) const {
  const int i = fieldIndex(name);
  if (i < 0) {
    error = jetError(jeterrors::kItemNotFound, std::string(name));
    return false;
  }
  if (mode_ != Mode::None) {
    // While a row is being added or edited, its field shows the value set.
    const std::string folded = foldName(name);
    for (const auto& [column, value] : pending_)
      if (foldName(column) == folded) {
        out = value;
        return true;
      }
    if (mode_ == Mode::Add) {
      out = Value();
      return true;
    }
  }
  if (!current(error)) return false;
  out = rows_[position_].values[size_t(i)];
  return true;
}

bool Recordset::addNew(RunTimeError& error) {
  if (table_.empty()) {
    error = jetError(jeterrors::kReadOnly);
    return false;
  }
  mode_ = Mode::Add;
  pending_.clear();
  return true;
}

bool Recordset::edit(RunTimeError& error) {
  if (table_.empty()) {
    error = jetError(jeterrors::kReadOnly);
    return false;
  }
  if (!current(error)) return false;
  mode_ = Mode::Edit;
  pending_.clear();
  return true;
}

bool Recordset::setField(std::string_view name, Value value, RunTimeError& error) {
  if (mode_ == Mode::None) {
    error = jetError(jeterrors::kUpdateWithoutEdit);
    return false;
  }
  const std::string* column = connection_->column(table_, name);
  if (!column) {
    error = jetError(jeterrors::kItemNotFound, std::string(name));
    return false;
  }
  for (auto& [c, v] : pending_)
    if (c == *column) {
      v = std::move(value);
      return true;
    }
  pending_.emplace_back(*column, std::move(value));
  return true;
}

void Recordset::cancelUpdate() {
  mode_ = Mode::None;
  pending_.clear();
}

bool Recordset::reread(int64_t rowId, Row& row, RunTimeError& error) {
  QSqlQuery* query = connection_->run("SELECT * FROM " + bracket(table_) + " WHERE rowid=?", {Value(rowId)}, error);
  if (!query) return false;
  row.rowId = rowId;
  row.values.assign(fields_.size(), Value());
  if (query->next()) {
    if (rereadColumns_.empty()) {
      const QSqlRecord record = query->record();
      for (int i = 0; i < record.count(); ++i) rereadColumns_.push_back(fieldIndex(record.fieldName(i).toStdString()));
    }
    for (size_t i = 0; i < rereadColumns_.size(); ++i)
      if (rereadColumns_[i] >= 0) row.values[size_t(rereadColumns_[i])] = fromVariant(query->value(int(i)));
  }
  query->finish();
  return true;
}

bool Recordset::update(RunTimeError& error) {
  if (mode_ == Mode::None) {
    error = jetError(jeterrors::kUpdateWithoutEdit);
    return false;
  }
  std::vector<Value> values;
  for (const auto& [column, value] : pending_) values.push_back(value);
  if (mode_ == Mode::Add) {
    std::string sql = "INSERT INTO " + bracket(table_);
    if (pending_.empty()) {
      sql += " DEFAULT VALUES";
    } else {
      std::string names, marks;
      for (const auto& [column, value] : pending_) {
        names += (names.empty() ? "" : ",") + bracket(column);
        marks += marks.empty() ? "?" : ",?";
      }
      sql += " (" + names + ") VALUES (" + marks + ")";
    }
    QSqlQuery* query = connection_->run(sql, values, error);
    if (!query) return false;
    const int64_t rowId = query->lastInsertId().toLongLong();
    query->finish();
    Row row;
    if (!reread(rowId, row, error)) return false;
    const bool atEnd = eof();
    rows_.push_back(std::move(row));
    if (atEnd) position_ = rows_.size();
  } else {
    if (!current(error)) return false;
    if (!pending_.empty()) {
      std::string sets;
      for (const auto& [column, value] : pending_) sets += (sets.empty() ? "" : ",") + bracket(column) + "=?";
      values.push_back(Value(rows_[position_].rowId));
      QSqlQuery* query =
          connection_->run("UPDATE " + bracket(table_) + " SET " + sets + " WHERE rowid=?", values, error);
      if (!query) return false;
      const int changed = query->numRowsAffected();
      query->finish();
      if (changed == 0) {
        rows_[position_].deleted = true;
        cancelUpdate();
        error = jetError(jeterrors::kRecordDeleted);
        return false;
      }
      if (!reread(rows_[position_].rowId, rows_[position_], error)) return false;
    }
  }
  cancelUpdate();
  return true;
}

bool Recordset::deleteRecord(RunTimeError& error) {
  if (table_.empty()) {
    error = jetError(jeterrors::kReadOnly);
    return false;
  }
  cancelUpdate();
  if (!current(error)) return false;
  QSqlQuery* query =
      connection_->run("DELETE FROM " + bracket(table_) + " WHERE rowid=?", {Value(rows_[position_].rowId)}, error);
  if (!query) return false;
  const int removed = query->numRowsAffected();
  query->finish();
  rows_[position_].deleted = true;
  if (removed == 0) {
    error = jetError(jeterrors::kRecordDeleted);
    return false;
  }
  return true;
}

}  // namespace platform::jet
