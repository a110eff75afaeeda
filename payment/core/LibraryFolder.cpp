/*
 * Gives the override folder while one is set, and otherwise the folder of the module that holds
 * LibraryFolder's own code, looked up once and then kept.
 */
#include "payment/core/LibraryFolder.h"

#include "platform/winpath/WinPath.h"

namespace lumo {

namespace {
std::filesystem::path& folderOverride() {
  static std::filesystem::path folder;
  return folder;
}
}  // namespace

std::filesystem::path LibraryFolder() {
  if (!folderOverride().empty()) return folderOverride();
  static const std::filesystem::path own =
      platform::winpath::moduleFolder(reinterpret_cast<const void*>(&LibraryFolder));
  return own;
}

void setLibraryFolder(const std::filesystem::path& folder) { folderOverride() = folder; }

}  // namespace lumo
