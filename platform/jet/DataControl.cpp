/*
 * Drops the old record set first, so a failed refresh leaves none, and reuses the open database
 * while its file is still databaseName_.
 */
#include "platform/jet/DataControl.h"

namespace platform::jet {

bool DataControl::refresh(RunTimeError& error) {
  recordset_.reset();
  if (!database_ || database_->file() != databaseName_) {
    database_.reset();
    database_ = DBEngine::openDatabase(databaseName_, error);
    if (!database_) return false;
  }
  recordset_ = database_->openRecordset(recordSource_, parameters_, error);
  return recordset_ != nullptr;
}

}  // namespace platform::jet
