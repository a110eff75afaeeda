#pragma once
// A record set over a table or a query. The rows are read when it opens, so
// deleting or changing rows while walking it (even a sorted query) neither
// skips nor repeats a row. A record set over one table can add, edit and
// delete rows; an added row goes to the end of the set and the current row
// stays the one before it. Column names are matched without regard to case.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/jet/Value.h"

namespace platform::jet {

class Connection;
class ColumnNames;

class Recordset {
 public:
  ~Recordset();
  Recordset(const Recordset&) = delete;
  Recordset& operator=(const Recordset&) = delete;

  bool eof() const;
  bool bof() const;
  long recordCount() const;  // rows not deleted

  bool moveFirst(RunTimeError& error);
  bool moveNext(RunTimeError& error);

  const std::vector<std::string>& fieldNames() const;
  bool hasField(std::string_view name) const;
  // The current row's value; a missing column is error 3265, no current row 3021.
  bool field(std::string_view name, Value& out, RunTimeError& error) const;
  // A field's position in the set, -1 when the set has no such field. A
  // program that reads or sets the same fields on every row finds them once
  // and goes by position.
  int fieldIndex(std::string_view name) const;
  // The value at a position, as field() gives it, without a copy: valid
  // until the set moves or its row changes. nullptr with the error.
  const Value* field(int index, RunTimeError& error) const;

  bool addNew(RunTimeError& error);
  bool edit(RunTimeError& error);
  // A column of the set's table, by name or by its field's position.
  bool setField(std::string_view name, Value value, RunTimeError& error);
  bool setField(int index, Value value, RunTimeError& error);
  bool update(RunTimeError& error);  // stores the added or edited row
  void cancelUpdate();
  // The current row; move on afterwards. A row that left the table since the
  // set read it (another set or program removed it) is error 3167, for
  // deleteRecord and for update after edit alike.
  bool deleteRecord(RunTimeError& error);

  // The table behind an updatable set, empty for a read-only one.
  const std::string& table() const { return table_; }

 private:
  friend class Database;
  struct Row {
    int64_t rowId = 0;
    std::vector<Value> values;
    bool deleted = false;
    bool unread = false;  // an added row, read from the table once the set stands on it
  };
  enum class Mode { None, Edit, Add };

  Recordset(std::shared_ptr<Connection> connection, std::string table, std::shared_ptr<const ColumnNames> tableColumns);
  bool load(const std::string& sql, const std::vector<Value>& parameters, RunTimeError& error);
  bool current(RunTimeError& error) const;
  void mapColumns();
  void setColumn(int column, Value&& value);
  // Moves from position_ to the first row still there, reading added rows
  // on the way.
  bool settle(RunTimeError& error);
  // The row's values as the table holds them; a row no longer there is deleted.
  bool reread(Row& row, RunTimeError& error);

  std::shared_ptr<Connection> connection_;
  std::string table_;
  std::shared_ptr<const ColumnNames> tableColumns_;  // of an updatable set's table
  std::shared_ptr<const ColumnNames> fields_;
  int first_ = 0;  // an updatable set carries its row id before its fields
  // For each column of the table, its field in the set (-1: not in the set),
  // and the other way round; built when the set first changes a row.
  std::vector<int> fieldOfColumn_, columnOfField_;
  std::vector<Row> rows_;
  size_t position_ = 0;  // rows_.size(): end
  bool beforeFirst_ = false;
  Mode mode_ = Mode::None;
  // The columns set since addNew or edit (positions in the table), in the
  // order set, their values, and for each column of the table its place in
  // these (-1: not set).
  std::vector<int> pendingColumns_;
  std::vector<Value> pendingValues_;
  std::vector<int> pendingSlot_;
  // The INSERT of the last set of columns added, kept for the next row.
  std::vector<int> insertColumns_;
  std::string insertSql_;
};

}  // namespace platform::jet
