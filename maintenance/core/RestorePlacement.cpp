#include "maintenance/core/RestorePlacement.h"

#include <unistd.h>

#include <algorithm>
#include <set>
#include <system_error>
#include <vector>

#include "platform/winpath/WinPath.h"

namespace fs = std::filesystem;

namespace maintenance {

namespace {

// The files SQLite keeps beside a database: what they hold belongs to the
// file they lie beside, and the first open applies it to whatever file then
// has that name.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

// A current file that waits out of the way.
struct Aside {
  fs::path from;
  fs::path to;
};

struct Placing {
  fs::path restored;  // in the staging folder
  fs::path target;
  std::vector<Aside> replaced;  // the current file and its companions, as far as they went aside
  bool placed = false;
};

// Whether a file can take the place `target`: it is no folder, and the
// nearest folder above it that exists may be written.
std::error_code checkDestination(const fs::path& target) {
  std::error_code error;
  if (fs::is_directory(target, error)) return std::make_error_code(std::errc::is_a_directory);
  fs::path folder = target.parent_path();
  while (!fs::exists(folder, error) && folder.has_relative_path()) folder = folder.parent_path();
  if (!fs::is_directory(folder, error)) return std::make_error_code(std::errc::not_a_directory);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::error_code(errno, std::generic_category());
  return {};
}

// The files already placed leave again and the replaced ones go back.
void putBack(std::vector<Placing>& placings) {
  std::error_code ignored;
  for (auto it = placings.rbegin(); it != placings.rend(); ++it) {
    if (it->placed) fs::rename(it->target, it->restored, ignored);
    for (auto back = it->replaced.rbegin(); back != it->replaced.rend(); ++back)
      fs::rename(back->to, back->from, ignored);
  }
}

// The current file at the placing's target and its companions (those the
// restore does not bring itself) go aside as `aside`/`name` and `name` with
// the companion's ending; `failed` is the one that could not.
std::error_code moveAside(Placing& placing, const fs::path& aside, const std::string& name,
                          const std::set<fs::path>& targets, fs::path& failed) {
  std::vector<std::pair<fs::path, std::string>> current{{placing.target, name}};
  for (const char* companion : kCompanions) {
    const fs::path file = placing.target.string() + companion;
    if (!targets.count(file)) current.push_back({file, name + companion});
  }
  for (const auto& [from, named] : current) {
    std::error_code missing;
    if (!fs::exists(fs::symlink_status(from, missing))) continue;
    std::error_code failure;
    fs::rename(from, aside / named, failure);
    if (failure) {
      failed = from;
      return failure;
    }
    placing.replaced.push_back({from, aside / named});
  }
  return {};
}

}  // namespace

fs::path stagingFolderFor(const fs::path& programFolder) {
  return programFolder.parent_path() / ("." + programFolder.filename().string() + ".restoring");
}

bool placeRestoredFiles(const fs::path& staged, const fs::path& programFolder, std::string& error) {
  // Each folder of the program folder is listed once, not once a file.
  const platform::winpath::ListingScope lookups;
  std::vector<Placing> placings;
  std::error_code failure;
  for (auto it = fs::recursive_directory_iterator(staged, failure); !failure && it != fs::end(it);
       it.increment(failure)) {
    if (!it->is_regular_file(failure)) continue;
    std::string relative = fs::relative(it->path(), staged, failure).string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    placings.push_back({it->path(), platform::winpath::inFolder(programFolder, relative), {}});
  }
  if (failure) {
    error = staged.string() + ": " + failure.message();
    return false;
  }
  for (const auto& placing : placings) {
    if (const std::error_code refused = checkDestination(placing.target)) {
      error = placing.target.string() + ": " + refused.message();
      return false;
    }
  }

  const fs::path aside = programFolder.parent_path() / ("." + programFolder.filename().string() + ".replaced");
  fs::remove_all(aside, failure);
  fs::create_directories(aside, failure);
  std::set<fs::path> targets;
  for (const auto& placing : placings) targets.insert(placing.target);
  for (size_t i = 0; i < placings.size() && !failure; ++i) {
    Placing& placing = placings[i];
    fs::path failed = placing.target;
    fs::create_directories(placing.target.parent_path(), failure);
    if (!failure) failure = moveAside(placing, aside, std::to_string(i), targets, failed);
    if (!failure) fs::rename(placing.restored, placing.target, failure);
    placing.placed = !failure;
    if (failure) error = failed.string() + ": " + failure.message();
  }
  std::error_code ignored;
  if (!failure) {
    fs::remove_all(aside, ignored);
    return true;
  }
  if (error.empty()) error = aside.string() + ": " + failure.message();
  putBack(placings);
  // A current file that could not go back stays there.
  fs::remove(aside, ignored);
  return false;
}

}  // namespace maintenance
