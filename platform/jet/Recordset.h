#pragma once
// A record set over a table or a query. The rows are read when it opens, so
// deleting or changing rows while walking it (even a sorted query) neither
// skips nor repeats a row. A record set over one table can add, edit and
// delete rows; an added row goes to the end of the set and the current row
// stays the one before it. Column names are matched without regard to case.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/jet/Value.h"

namespace platform::jet {

class Connection;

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

  const std::vector<std::string>& fieldNames() const { return fields_; }
  bool hasField(std::string_view name) const;
  // The current row's value; a missing column is error 3265, no current row 3021.
  bool field(std::string_view name, Value& out, RunTimeError& error) const;

  bool addNew(RunTimeError& error);
  bool edit(RunTimeError& error);
  bool setField(std::string_view name, Value value, RunTimeError& error);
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
  };
  enum class Mode { None, Edit, Add };

  Recordset(std::shared_ptr<Connection> connection, std::string table);
  bool load(const std::string& sql, const std::vector<Value>& parameters, RunTimeError& error);
  bool current(RunTimeError& error) const;
  int fieldIndex(std::string_view name) const;
  bool reread(int64_t rowId, Row& row, RunTimeError& error);

  std::shared_ptr<Connection> connection_;
  std::string table_;
  std::vector<std::string> fields_;
  std::unordered_map<std::string, int> index_;  // folded name -> position
  // Names as the program spells them -> position, so that a column read on
  // every row is folded once.
  mutable std::unordered_map<std::string, int> spelled_;
  std::vector<int> rereadColumns_;  // position of each column of the table's own SELECT *
  std::vector<Row> rows_;
  size_t position_ = 0;  // rows_.size(): end
  bool beforeFirst_ = false;
  Mode mode_ = Mode::None;
  std::vector<std::pair<std::string, Value>> pending_;  // column (own spelling), value
};

}  // namespace platform::jet
