#pragma once
// The point-of-sale databases in a folder of the test's own, as a new user
// starts from them, and direct SQL on it for setting up rows and reading back
// what the designer stored.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/jet/Database.h"

namespace roomplan::testing {

class RoomDatabase {
 public:
  explicit RoomDatabase(const std::filesystem::path& folder);

  const std::filesystem::path& file() const { return file_; }
  void run(const std::string& sql, const std::vector<platform::jet::Value>& parameters = {});
  // Every row of a query, each value as text ("" for Null), joined by "|".
  std::vector<std::string> rows(const std::string& sql, const std::vector<platform::jet::Value>& parameters = {});

  void addLine(int room, const std::string& key, double x1, double y1, double x2, double y2, int color = 0);
  void addRectangle(int room, const std::string& key, double x1, double y1, double x2, double y2, int color = 0);
  void addTable(int room, int number, double x, double y);

 private:
  std::filesystem::path file_;
  std::unique_ptr<platform::jet::Database> db_;
};

}  // namespace roomplan::testing
