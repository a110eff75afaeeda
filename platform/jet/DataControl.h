#pragma once
// The data control of a form: a database file and a record source (a table or
// a query), opened by refresh(). Changing either and refreshing again opens
// the new source.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/jet/Database.h"

namespace platform::jet {

class DataControl {
 public:
  void setDatabaseName(const std::filesystem::path& file) { databaseName_ = file; }
  const std::filesystem::path& databaseName() const { return databaseName_; }
  void setRecordSource(std::string source, std::vector<Value> parameters = {}) {
    recordSource_ = std::move(source);
    parameters_ = std::move(parameters);
  }
  const std::string& recordSource() const { return recordSource_; }

  bool refresh(RunTimeError& error);
  // Valid after a successful refresh.
  Recordset& recordset() { return *recordset_; }

 private:
  std::filesystem::path databaseName_;
  std::string recordSource_;
  std::vector<Value> parameters_;
  std::unique_ptr<Database> database_;
  std::unique_ptr<Recordset> recordset_;
};

}  // namespace platform::jet
