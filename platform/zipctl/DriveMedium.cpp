#include "platform/zipctl/DriveMedium.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/winpath/WinPath.h"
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

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// TW_FOLDER_DRIVES read: the drive letters it names (upper case), and the
// words that name none.
struct FolderDrives {
  std::string letters;
  std::vector<std::string> strays;
};

// "A", "A:" and drives that follow one another after their colons ("A:B:").
bool addLetters(std::string_view word, std::string& letters) {
  std::string found;
  for (size_t at = 0; at < word.size(); at += 2) {
    if (!isLetter(word[at]) || (at + 1 < word.size() && word[at + 1] != ':')) return false;
    found += static_cast<char>(std::toupper(static_cast<unsigned char>(word[at])));
  }
  letters += found;
  return true;
}

FolderDrives folderDrives() {
  FolderDrives drives;
  const char* setting = std::getenv(kFolderDrivesVariable);
  const std::string_view listed = setting ? setting : "";
  constexpr std::string_view kApart = " \t,;";
  for (size_t from = listed.find_first_not_of(kApart); from != std::string_view::npos;) {
    const size_t end = std::min(listed.find_first_of(kApart, from), listed.size());
    const std::string_view word = listed.substr(from, end - from);
    if (!addLetters(word, drives.letters)) drives.strays.emplace_back(word);
    from = listed.find_first_not_of(kApart, end);
  }
  return drives;
}

bool namedAsFolder(const std::string& drive) {
  return drive.size() == 2 && drive[1] == ':' &&
         folderDrives().letters.find(static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])))) !=
             std::string::npos;
}

bool holdsProgramFolder(const std::string& drive) {
  return winpath::sameName(driveOf(winpath::toWindows(winpath::programFolder())), drive);
}

// Whether `folder` is the root of a mounted file system: none when it
// cannot be looked at. The kernel says so where it can; else a folder on
// another device than its parent is one. A missing folder is not one.
std::optional<bool> isMountRoot(const fs::path& folder) {
  struct statx info {};
  if (statx(AT_FDCWD, folder.c_str(), 0, STATX_BASIC_STATS, &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    return std::nullopt;
  }
  if (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) return (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  struct stat self {
  }, parent{};
  if (::stat(folder.c_str(), &self) != 0 || ::stat((folder / "..").c_str(), &parent) != 0) return false;
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

}  // namespace

bool holdsTheProgramFolder(const std::string& windowsPath) {
  const std::string drive = driveOf(windowsPath);
  return !drive.empty() && holdsProgramFolder(drive);
}

fs::path driveFolder(const std::string& windowsPath) { return resolveNow(driveOf(windowsPath)); }

bool hasMedium(const std::string& windowsPath) {
  const std::string drive = driveOf(windowsPath);
  if (drive.empty() || namedAsFolder(drive) || holdsProgramFolder(drive)) return true;
  const fs::path folder = driveFolder(windowsPath);
  if (folder.empty()) return false;
  // A folder that cannot be looked at is left to the write, which says why.
  return isMountRoot(folder).value_or(true);
}

std::string noMediumText(const std::string& windowsPath) {
  std::string text = "La carpeta " + driveFolder(windowsPath).string() +
                     ", a la que lleva la unidad, no tiene ningún disco montado; una unidad que sea una carpeta se "
                     "nombra en " +
                     kFolderDrivesVariable + ".";
  const auto strays = folderDrives().strays;
  if (strays.empty()) return text;
  text += std::string(" ") + kFolderDrivesVariable + " no nombra ninguna unidad con ";
  for (size_t i = 0; i < strays.size(); ++i) text += (i ? ", \"" : "\"") + strays[i] + "\"";
  return text + ".";
}

}  // namespace platform::zipctl
