#include "maintenance/core/RestorePlacement.h"

#include <algorithm>
#include <system_error>

#include "platform/winpath/WinPath.h"

namespace fs = std::filesystem;

namespace maintenance {

fs::path stagingFolderFor(const fs::path& programFolder) {
  return programFolder.parent_path() / ("." + programFolder.filename().string() + ".restoring");
}

bool placeRestoredFiles(const fs::path& staged, const fs::path& programFolder, std::string& error) {
  std::error_code failure;
  for (auto it = fs::recursive_directory_iterator(staged, failure); !failure && it != fs::end(it);
       it.increment(failure)) {
    if (!it->is_regular_file(failure)) continue;
    std::string relative = fs::relative(it->path(), staged, failure).string();
    std::replace(relative.begin(), relative.end(), '/', '\\');
    const fs::path target = platform::winpath::inFolder(programFolder, relative);
    fs::create_directories(target.parent_path(), failure);
    if (!failure) fs::rename(it->path(), target, failure);
    if (failure) {
      error = target.string() + ": " + failure.message();
      return false;
    }
  }
  if (failure) error = staged.string() + ": " + failure.message();
  return !failure;
}

}  // namespace maintenance
