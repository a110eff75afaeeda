#include "maintenance/core/BackupSet.h"

namespace maintenance {

namespace {

std::string specifications(const std::string& folder) {
  const std::string prefix = folder.empty() ? std::string() : folder + "\\";
  return "\"" + prefix + "PX*.MDB\" \"" + prefix + "IMGGRU\\*.*\" \"" + prefix + "IMGPLA\\*.*\"";
}

}  // namespace

std::string backupItemList(const std::string& windowsFolder) { return specifications(windowsFolder); }

std::string restoreSpecification(const std::string& windowsFolder) {
  return specifications(windowsFolder.size() > 3 ? windowsFolder.substr(3) : std::string());
}

std::string driveRoot(const std::string& windowsFolder) { return windowsFolder.substr(0, 2) + "\\"; }

}  // namespace maintenance
