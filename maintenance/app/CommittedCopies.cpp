#include "maintenance/app/CommittedCopies.h"

#include "platform/jet/Database.h"
#include "platform/jet/JetErrors.h"
#include "platform/winpath/WinPath.h"
#include "platform/zipctl/ItemList.h"

namespace maintenance {

bool CommittedCopies::take(const std::string& itemList, platform::errors::RunTimeError& error) {
  for (const auto& listed : platform::zipctl::expandItemList(itemList)) {
    const std::string name = listed.source.filename().string();
    if (!platform::winpath::foldName(name).ends_with(platform::winpath::foldName(".MDB")) ||
        !platform::jet::DBEngine::isDatabaseFile(listed.source))
      continue;
    failed_ = name;
    if (!folder_) {
      tempFolderFailure_ =
          folder_.tempFolder().string() + ": " + platform::errors::mediumError(folder_.failure()).description;
      // The engine is not at fault: the folder is, and the text says only that.
      error = {platform::jet::jeterrors::kGeneral, tempFolderFailure_};
      return false;
    }
    // Numbered, since two folders of the list may hold databases of one name.
    const auto copy = folder_.path() / (std::to_string(standIns_.size()) + "-" + name);
    if (!platform::jet::DBEngine::copyDatabase(listed.source, copy, error)) {
      // A copy that could not be written failed in the temp folder, which
      // is named as when it could not be made: the disk to clear is that one.
      if (error.number == platform::errors::kDiskFull || error.number == platform::errors::kPathFileAccess) {
        tempFolderFailure_ = folder_.tempFolder().string() + ": " + error.description;
        error.description = tempFolderFailure_;
      }
      return false;
    }
    standIns_[listed.source] = copy;
  }
  failed_.clear();
  return true;
}

}  // namespace maintenance
