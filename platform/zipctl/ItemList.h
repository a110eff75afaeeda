#pragma once
// Item lists of the archive controls: file patterns in Windows form,
// each in double quotes, joined by blanks ("C:\PX\PX*.MDB" "C:\PX\IMGGRU\*.*").
// `*` and `?` are wildcards of the last component; names match without regard
// to case, and "*.*" matches every name, with a dot or without, as on Windows.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::zipctl {

// The patterns of a list: quoted ones lose their quotes, unquoted ones
// end at a blank.
std::vector<std::string> splitItemList(std::string_view list);

// `name` against a wildcard pattern, without regard to case. `*` matches
// any run of characters ("/" included), `?` one character.
bool matchesWildcard(std::string_view pattern, std::string_view name);

// A path in Windows form without its drive ("C:\PX\IMGGRU" gives "PX/IMGGRU",
// "\\host\share\PX" gives "PX"), with "/" between its components: the folder
// an archive entry is stored under.
std::string withoutDrive(std::string_view windowsPath);

// One file to archive: where it is and the name it is stored under.
struct ListedFile {
  std::filesystem::path source;
  std::string entryName;
  uint64_t size = 0;
};

// The files the patterns name, in list order, each folder's files in
// name order. A folder that does not exist or does not resolve contributes
// nothing; the caller decides whether an empty result is an error.
std::vector<ListedFile> expandItemList(std::string_view list);

}  // namespace platform::zipctl
