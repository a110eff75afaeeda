#pragma once
// Jet's SQL dialect as the programs write it, turned into SQLite's: names in
// brackets or bare (blanks, accents, "º") matched to the database's own names
// without regard to case for every letter, #dates# as ISO text, True and
// False as -1 and 0, "texts" in double quotes as text literals. Values never
// enter the text: they stay "?" parameters.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::jet::sql {

// The database's own spelling of a table or column name, if it has one.
using NameLookup = std::function<std::optional<std::string>(std::string_view name)>;

struct Translation {
  std::string sql;
  // A SELECT over one table without grouping: that table (its own spelling),
  // and `sql` carries its row id as the first column, named kRowIdColumn.
  std::string table;
  std::string error;  // empty on success
};

inline constexpr const char* kRowIdColumn = "@rowid";

// Any statement.
Translation translate(std::string_view jetSql, const NameLookup& names);
// A SELECT, or a bare table name (with or without brackets), as the source
// of a record set.
Translation translateSource(std::string_view source, const NameLookup& names);

}  // namespace platform::jet::sql
