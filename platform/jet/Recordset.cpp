/*
 * Holds a query's rows in memory and lets the caller walk, add, edit and delete them. load copies
 * the rows and finishes the statement, so position_ is a plain index into rows_ and no cursor
 * stays open. addNew or edit starts a mode, setField collects values, and update writes them in
 * one statement; cancelUpdate, which moveFirst and moveNext also call, drops them. Edits and
 * deletes find their row in the table by its row id. Deleted rows keep their place in rows_ and
 * moves step over them.
 */
#include "platform/jet/Recordset.h"

#include <algorithm>

#include "platform/jet/Connection.h"
#include "platform/jet/JetErrors.h"

namespace platform::jet {

namespace {

std::string bracket(std::string_view name) {
  std::string bracketed(1, '[');
  bracketed += name;
  bracketed += ']';
  return bracketed;
}

// "[a]<suffix>,[b]<suffix>..." for the columns of a table.
std::string columnList(const std::vector<std::string>& names, const std::vector<int>& columns,
                       std::string_view suffix) {
  std::string list;
  for (const int c : columns) {
    if (!list.empty()) list += ',';
    list += bracket(names[size_t(c)]);
    list += suffix;
  }
  return list;
}

}  // namespace

Recordset::Recordset(std::shared_ptr<Connection> connection, std::string table,
                     std::shared_ptr<const ColumnNames> tableColumns)
    : connection_(std::move(connection)), table_(std::move(table)), tableColumns_(std::move(tableColumns)) {}

Recordset::~Recordset() = default;

bool Recordset::load(const std::string& sql, const std::vector<Value>& parameters, RunTimeError& error) {
  Statement* statement = connection_->run(sql, parameters, error);
  if (!statement) return false;
  fields_ = statement->columns();
  RunTimeError failure;
  for (; statement->atRow(); statement->next(failure)) {
    Row& row = rows_.emplace_back();
    row.rowId = statement->rowId();
    statement->appendRow(row.values);
  }
  statement->finish();
  position_ = 0;
  // An error while stepping fails the whole load, so openRecordset drops the set with the rows
  // read so far.
  if (failure) error = failure;
  return !failure;
}

const std::vector<std::string>& Recordset::fieldNames() const { return fields_->names(); }

bool Recordset::eof() const { return position_ >= rows_.size(); }
bool Recordset::bof() const { return beforeFirst_ || rows_.empty(); }

long Recordset::recordCount() const {
  return long(std::count_if(rows_.begin(), rows_.end(), [](const Row& row) { return !row.deleted; }));
}

// Goes forward from position_ to the first row not deleted. An added row is read when it is
// reached, and if it turns out to be gone from the table the search goes on. Reaching the end
// counts as success.
bool Recordset::settle(RunTimeError& error) {
  for (; position_ < rows_.size(); ++position_) {
    Row& row = rows_[position_];
    if (row.unread && !reread(row, error)) return false;
    if (!row.deleted) break;
  }
  beforeFirst_ = false;
  return true;
}

bool Recordset::moveFirst(RunTimeError& error) {
  cancelUpdate();
  // Put back when no live row is found, so that failure leaves the position as it was.
  const size_t before = position_;
  position_ = 0;
  if (!settle(error)) return false;
  if (eof()) {
    position_ = before;
    error = jetError(jeterrors::kNoCurrentRecord);
    return false;
  }
  return true;
}

bool Recordset::moveNext(RunTimeError& error) {
  cancelUpdate();
  if (eof()) {
    error = jetError(jeterrors::kNoCurrentRecord);
    return false;
  }
  // Stepping off the last row succeeds and leaves eof() true; a further call gives error 3021.
  ++position_;
  return settle(error);
}

int Recordset::fieldIndex(std::string_view name) const { return fields_->find(name); }

bool Recordset::hasField(std::string_view name) const { return fieldIndex(name) >= 0; }

// deleteRecord leaves the position on the marked row, so using it gives error 3167 until a move.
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
  const Value* value = field(i, error);
  if (!value) return false;
  out = *value;
  return true;
}

// The pointer may lead into pendingValues_, which setField and cancelUpdate change, so use it
// before the next call that alters the set; the overload by name copies the value.
const Value* Recordset::field(int index, RunTimeError& error) const {
  static const Value kNull;
  if (index < 0 || size_t(index) >= fields_->names().size()) {
    error = jetError(jeterrors::kItemNotFound, std::to_string(index));
    return nullptr;
  }
  if (mode_ != Mode::None) {
    // While a row is being added or edited, its field shows the value set.
    const int column = columnOfField_[size_t(index)];
    if (column >= 0 && pendingSlot_[size_t(column)] >= 0) return &pendingValues_[size_t(pendingSlot_[size_t(column)])];
    // A new row has no stored values yet, so a field not set reads as null. In an edit it falls
    // through to the stored row.
    if (mode_ == Mode::Add) return &kNull;
  }
  if (!current(error)) return nullptr;
  return &rows_[position_].values[size_t(index)];
}

// Links fields and table columns by name in both directions, -1 meaning no partner. Table columns
// A, B and fields B, X give fieldOfColumn_ {-1, 0} and columnOfField_ {1, -1}. The work is done
// once; reread needs it, and addNew and edit call it before any row can need rereading.
void Recordset::mapColumns() {
  if (!fieldOfColumn_.empty() || tableColumns_->names().empty()) return;
  columnOfField_.assign(fields_->names().size(), -1);
  fieldOfColumn_.assign(tableColumns_->names().size(), -1);
  pendingSlot_.assign(tableColumns_->names().size(), -1);
  for (size_t c = 0; c < tableColumns_->names().size(); ++c) {
    const int at = fieldIndex(tableColumns_->names()[c]);
    fieldOfColumn_[c] = at;
    if (at >= 0) columnOfField_[size_t(at)] = int(c);
  }
}

bool Recordset::addNew(RunTimeError& error) {
  if (table_.empty()) {
    error = jetError(jeterrors::kReadOnly);
    return false;
  }
  cancelUpdate();
  mapColumns();
  mode_ = Mode::Add;
  return true;
}

bool Recordset::edit(RunTimeError& error) {
  if (table_.empty()) {
    error = jetError(jeterrors::kReadOnly);
    return false;
  }
  // Checked before cancelUpdate(), so a refused edit leaves a pending addNew as it is.
  if (!current(error)) return false;
  cancelUpdate();
  mapColumns();
  mode_ = Mode::Edit;
  return true;
}

bool Recordset::setField(std::string_view name, Value value, RunTimeError& error) {
  if (mode_ == Mode::None) {
    error = jetError(jeterrors::kUpdateWithoutEdit);
    return false;
  }
  // By name, any column of the table can be set, even one the query did not select; by index, only
  // a field linked to a column.
  const int column = tableColumns_->find(name);
  if (column < 0) {
    error = jetError(jeterrors::kItemNotFound, std::string(name));
    return false;
  }
  setColumn(column, std::move(value));
  return true;
}

bool Recordset::setField(int index, Value value, RunTimeError& error) {
  if (mode_ == Mode::None) {
    error = jetError(jeterrors::kUpdateWithoutEdit);
    return false;
  }
  const int column = index >= 0 && size_t(index) < columnOfField_.size() ? columnOfField_[size_t(index)] : -1;
  if (column < 0) {
    error = jetError(jeterrors::kItemNotFound, std::to_string(index));
    return false;
  }
  setColumn(column, std::move(value));
  return true;
}

// Keeps one slot per column, with pendingColumns_ and pendingValues_ in step. Setting columns 4, 2
// and 4 again leaves {4, 2} in slots 0 and 1, with the value in slot 0 replaced.
void Recordset::setColumn(int column, Value&& value) {
  int& slot = pendingSlot_[size_t(column)];
  if (slot >= 0) {
    pendingValues_[size_t(slot)] = std::move(value);
    return;
  }
  slot = int(pendingColumns_.size());
  pendingColumns_.push_back(column);
  pendingValues_.push_back(std::move(value));
}

void Recordset::cancelUpdate() {
  mode_ = Mode::None;
  // Must come before pendingColumns_ is cleared, since that list tells which slots are in use.
  for (const int column : pendingColumns_) pendingSlot_[size_t(column)] = -1;
  pendingColumns_.clear();
  pendingValues_.clear();
}

// Refreshes the row by its id, or marks it deleted with null values if the table no longer has it.
// Column c of SELECT * must be column c of tableColumns_. A field linked to no column, such as an
// expression, becomes null.
bool Recordset::reread(Row& row, RunTimeError& error) {
  Statement* statement =
      connection_->run("SELECT * FROM " + bracket(table_) + " WHERE rowid=?", {Value(row.rowId)}, error);
  if (!statement) return false;
  row.unread = false;
  row.deleted = !statement->atRow();
  row.values.assign(fields_->names().size(), Value());
  for (size_t c = 0; c < fieldOfColumn_.size() && statement->atRow(); ++c)
    if (fieldOfColumn_[c] >= 0) row.values[size_t(fieldOfColumn_[c])] = statement->value(int(c));
  statement->finish();
  return true;
}

bool Recordset::update(RunTimeError& error) {
  if (mode_ == Mode::None) {
    error = jetError(jeterrors::kUpdateWithoutEdit);
    return false;
  }
  const auto& names = tableColumns_->names();
  if (mode_ == Mode::Add) {
    // The text is rebuilt only when the columns or their order change, so repeated inserts of the
    // same fields share it.
    if (insertSql_.empty() || insertColumns_ != pendingColumns_) {
      insertColumns_ = pendingColumns_;
      insertSql_ = "INSERT INTO " + bracket(table_);
      // SQLite accepts no empty column list, so a row with nothing set needs this form.
      if (pendingColumns_.empty()) {
        insertSql_ += " DEFAULT VALUES";
      } else {
        std::string marks = "?";
        for (size_t i = 1; i < pendingColumns_.size(); ++i) marks += ",?";
        insertSql_ += " (" + columnList(names, pendingColumns_, "") + ") VALUES (" + marks + ")";
      }
    }
    Statement* statement = connection_->run(insertSql_, pendingValues_, error);
    if (!statement) return false;
    // The stored row (defaults and conversions included) is read when the set
    // first stands on it.
    const bool atEnd = eof();
    Row& row = rows_.emplace_back();
    row.rowId = statement->lastInsertId();
    row.unread = true;
    statement->finish();
    // Keeps a set at its end there: with 3 rows and position_ 3, the new row takes index 3, so
    // position_ becomes 4.
    if (atEnd) position_ = rows_.size();
  } else {
    if (!current(error)) return false;
    if (!pendingColumns_.empty()) {
      const std::string sets = columnList(names, pendingColumns_, "=?");
      // Goes last to match the "?" of the WHERE, after the values of SET.
      pendingValues_.emplace_back(rows_[position_].rowId);
      Statement* statement =
          connection_->run("UPDATE " + bracket(table_) + " SET " + sets + " WHERE rowid=?", pendingValues_, error);
      if (!statement) return false;
      const int changed = statement->changes();
      statement->finish();
      if (changed == 0) {
        rows_[position_].deleted = true;
        cancelUpdate();
        error = jetError(jeterrors::kRecordDeleted);
        return false;
      }
      if (!reread(rows_[position_], error)) return false;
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
  Statement* statement =
      connection_->run("DELETE FROM " + bracket(table_) + " WHERE rowid=?", {Value(rows_[position_].rowId)}, error);
  if (!statement) return false;
  const int removed = statement->changes();
  statement->finish();
  // Marked in both cases, since zero changes means the row was already gone from the table.
  rows_[position_].deleted = true;
  if (removed == 0) {
    error = jetError(jeterrors::kRecordDeleted);
    return false;
  }
  return true;
}

}  // namespace platform::jet
