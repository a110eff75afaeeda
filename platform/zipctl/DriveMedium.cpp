#include "platform/zipctl/DriveMedium.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/zipctl/RemovableMedium.h"

namespace fs = std::filesystem;

namespace platform::zipctl {

namespace {

// "A:" for "A:\COPIA.ZIP", "\\host\share" for "\\host\share\COPIA.ZIP";
// empty for a path on no drive of its own.
std::string driveOf(const std::string& windowsPath) {
  if (windowsPath.size() >= 2 && std::isalpha(static_cast<unsigned char>(windowsPath[0])) && windowsPath[1] == ':')
    return windowsPath.substr(0, 2);
  const auto isSeparator = [](char c) { return c == '\\' || c == '/'; };
  if (windowsPath.size() < 3 || !isSeparator(windowsPath[0]) || !isSeparator(windowsPath[1])) return {};
  const size_t host = windowsPath.find_first_of("\\/", 2);
  if (host == std::string::npos) return {};
  return windowsPath.substr(0, windowsPath.find_first_of("\\/", host + 1));
}

bool isFolderDrive(const std::string& drive) {
  const char* setting = std::getenv(kFolderDrivesVariable);
  if (!setting || drive.size() != 2 || drive[1] != ':') return false;
  const std::string listed = setting;
  const auto letter = [](char c) { return std::toupper(static_cast<unsigned char>(c)); };
  for (size_t at = 0; at + 1 < listed.size(); ++at)
    if (listed[at + 1] == ':' && letter(listed[at]) == letter(drive[0])) return true;
  return false;
}

// Whether `folder` is the root of a mounted file system. The kernel says so
// where it can; else a folder on another device than its parent is one.
bool isMountRoot(const fs::path& folder) {
  struct statx info {};
  if (statx(AT_FDCWD, folder.c_str(), 0, STATX_BASIC_STATS, &info) != 0) return false;
  if (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) return (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  struct stat self {
  }, parent{};
  if (::stat(folder.c_str(), &self) != 0 || ::stat((folder / "..").c_str(), &parent) != 0) return false;
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

}  // namespace

bool hasMedium(const std::string& windowsPath) {
  const std::string drive = driveOf(windowsPath);
  if (drive.empty() || isFolderDrive(drive)) return true;
  const fs::path folder = resolveNow(drive);
  return !folder.empty() && isMountRoot(folder);
}

}  // namespace platform::zipctl
