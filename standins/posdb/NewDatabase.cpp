/*
 * Creates a database file at an unused path and opens it, optionally running a list of statements
 * on it.
 */
#include "standins/posdb/NewDatabase.h"

#include <fstream>

namespace standins::posdb {

std::unique_ptr<platform::jet::Database> createDatabase(const std::filesystem::path& file,
                                                        platform::errors::RunTimeError& error) {
  std::error_code ignored;
  // This check must come before the ofstream below, which would truncate an existing file.
  if (std::filesystem::exists(file, ignored)) {
    error = {platform::errors::kPathFileAccess, "ya existe " + file.string()};
    return nullptr;
  }
  std::ofstream(file).flush();  // an empty file is an empty SQLite database
  return platform::jet::DBEngine::openDatabase(file, error);
}

bool createDatabase(const std::filesystem::path& file, const std::vector<std::string>& statements,
                    platform::errors::RunTimeError& error) {
  auto db = createDatabase(file, error);
  if (!db) return false;
  // Stops at the first failing statement; the file stays, so a repeat call is refused.
  for (const auto& sql : statements)
    if (!db->execute(sql, {}, error)) return false;
  return true;
}

}  // namespace standins::posdb
