#include "maintenance/core/RestorePlacement.h"

#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/winpath/WinPath.h"

namespace fs = std::filesystem;

namespace maintenance {

namespace {

struct Placing {
  fs::path restored;  // in the staging folder
  fs::path target;
  fs::path replaced;  // where the current file waits, empty while there is none aside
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
    if (!it->replaced.empty()) fs::rename(it->replaced, it->target, ignored);
  }
}

}  // namespace

fs::path stagingFolderFor(const fs::path& programFolder) {
  return programFolder.parent_path() / ("." + programFolder.filename().string() + ".restoring");
}

bool placeRestoredFiles(const fs::path& staged, const fs::path& programFolder, std::string& error) {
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
  for (size_t i = 0; i < placings.size() && !failure; ++i) {
    Placing& placing = placings[i];
    fs::create_directories(placing.target.parent_path(), failure);
    if (!failure && fs::exists(placing.target, failure)) {
      fs::rename(placing.target, aside / std::to_string(i), failure);
      if (!failure) placing.replaced = aside / std::to_string(i);
    }
    if (!failure) fs::rename(placing.restored, placing.target, failure);
    placing.placed = !failure;
    if (failure) error = placing.target.string() + ": " + failure.message();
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
