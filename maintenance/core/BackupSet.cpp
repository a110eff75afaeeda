/*
 * Builds the wildcard lists and folder paths by string work alone; backup and restore share one
 * helper, so their patterns stay in step.
 */
#include "maintenance/core/BackupSet.h"

namespace maintenance {

namespace {

std::string patterns(const std::string& folder) {
  const std::string prefix = folder.empty() ? std::string() : folder + "\\";
  return "\"" + prefix + "PX*.MDB\" \"" + prefix + "IMGGRU\\*.*\" \"" + prefix + "IMGPLA\\*.*\"";
}

}  // namespace

std::string backupItemList(const std::string& windowsFolder) { return patterns(windowsFolder); }

std::string restoreSpecification(const std::string& windowsFolder) {
  // The length test keeps substr from throwing on "C:", a drive's root, which gets unprefixed
  // patterns; "C:\TPV" gives "TPV\PX*.MDB".
  return patterns(windowsFolder.size() > 3 ? windowsFolder.substr(3) : std::string());
}

std::filesystem::path oldCopiesFolderFor(const std::filesystem::path& programFolder) {
  return programFolder.parent_path() / ("." + programFolder.filename().string() + ".old-copies");
}

std::string driveRoot(const std::string& windowsFolder) { return windowsFolder.substr(0, 2) + "\\"; }

}  // namespace maintenance
