#include "platform/zipctl/DriveMedium.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "platform/winpath/WholeFile.h"
#include "platform/winpath/WinPath.h"

namespace fs = std::filesystem;

namespace platform::zipctl {

namespace {

// The folders under which the system mounts removable disks, each in a
// folder of its own (/media/usb0, /run/media/<user>/<label>).
const fs::path kDiskPlaces[] = {"/media", "/run/media", "/mnt"};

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
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// "A", "A:" and drives that follow one another after their colons ("A:B:").
bool addLetters(std::string_view word, std::string& letters) {
  std::string found;
  for (size_t at = 0; at < word.size(); at += 2) {
    if (!isLetter(word[at]) || (at + 1 < word.size() && word[at + 1] != ':')) return false;
    found += upper(word[at]);
  }
  letters += found;
  return true;
}

// The drive letters TW_FOLDER_DRIVES names (upper case), and its words that name none.
std::string folderDriveLetters(std::vector<std::string>& strays) {
  std::string letters;
  const char* setting = std::getenv(kFolderDrivesVariable);
  const std::string_view listed = setting ? setting : "";
  constexpr std::string_view kApart = " \t,;";
  for (size_t from = listed.find_first_not_of(kApart); from != std::string_view::npos;) {
    const size_t end = std::min(listed.find_first_of(kApart, from), listed.size());
    const std::string_view word = listed.substr(from, end - from);
    if (!addLetters(word, letters)) strays.emplace_back(word);
    from = listed.find_first_not_of(kApart, end);
  }
  return letters;
}

// `path` absolute, its links followed where they lead (as far as this user
// may look), without a trailing slash.
fs::path fullPath(const fs::path& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error).lexically_normal();
  fs::path full = fs::weakly_canonical(absolute, error);
  if (error) full = absolute;
  if (!full.has_filename() && full != full.root_path()) full = full.parent_path();
  return full;
}

// Whether `inner` is `outer` or lies below it.
bool within(const fs::path& inner, const fs::path& outer) {
  const auto [stop, unused] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
  return stop == outer.end();
}

// A mount point as mountinfo and fstab write it: blanks and backslashes as
// octal escapes ("\040").
fs::path unescaped(std::string_view field) {
  std::string path;
  for (size_t at = 0; at < field.size(); ++at) {
    const std::string_view code = field.substr(at + 1, 3);
    if (field[at] == '\\' && code.size() == 3 &&
        std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '7'; })) {
      path += static_cast<char>(std::stoi(std::string(code), nullptr, 8));
      at += 3;
    } else {
      path += field[at];
    }
  }
  return fs::path(path).lexically_normal();
}

// Field `index` (from 0) of each line that has it and that is no comment.
std::vector<fs::path> pathsInColumn(std::string_view text, size_t index) {
  std::vector<fs::path> paths;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    const std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
    if (fields.size() <= index || fields[0].starts_with('#') || !fields[index].starts_with('/')) continue;
    fs::path path = unescaped(fields[index]);
    if (!path.has_filename() && path != path.root_path()) path = path.parent_path();
    paths.push_back(path);
  }
  return paths;
}

// A table that cannot be read (no fstab) lists nothing.
std::string tableText(const fs::path& file) {
  std::string text, error;
  return winpath::readWholeFile(file, text, error) ? text : std::string();
}

}  // namespace

fs::path resolveNow(const std::string& windowsPath) {
  if (windowsPath.empty()) return {};
  const auto resolved = winpath::resolve(windowsPath);
  return resolved ? *resolved.path : fs::path();
}

Mounts Mounts::parse(std::string_view mountinfo, std::string_view fstab) {
  return {pathsInColumn(mountinfo, 4), pathsInColumn(fstab, 1)};
}

Mounts Mounts::ofSystem() { return parse(tableText("/proc/self/mountinfo"), tableText("/etc/fstab")); }

DriveMedium::DriveMedium(std::string windowsPath, std::function<Mounts()> mounts)
    : path_(std::move(windowsPath)), drive_(driveOf(path_)), mounts_(std::move(mounts)) {
  const std::string letters = folderDriveLetters(strays_);
  named_ = drive_.size() == 2 && drive_[1] == ':' && letters.find(upper(drive_[0])) != std::string::npos;
  const fs::path program = fullPath(winpath::programFolder());
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const fs::path linked = resolveNow(std::string{letter, ':'});
    if (linked.empty()) continue;
    // A letter of the system's root (Wine's z:) is the whole computer, not a disk.
    const fs::path root = fullPath(linked);
    if (root != root.root_path() && within(program, root)) programDrives_.push_back(root);
  }
}

DriveMedium::Look DriveMedium::look() {
  Look look;
  look.file = resolveNow(path_);
  whereDisksAreMounted_ = false;
  if (drive_.empty()) {
    look.medium = true;
    return look;
  }
  const fs::path linked = resolveNow(drive_);
  if (linked.empty()) return look;
  folder_ = linked;
  look.folder = linked;
  const fs::path folder = fullPath(linked);
  const Mounts mounts = mounts_();
  // The file system the folder lies on is the one of the deepest mount point above it.
  fs::path lying = "/";
  for (const auto& point : mounts.mounted)
    if (within(folder, point) && within(point, lying)) lying = point;
  // A mount point between that one and the folder has nothing mounted on it.
  std::vector<fs::path> diskPoints = mounts.listed;
  diskPoints.insert(diskPoints.end(), seen_.begin(), seen_.end());
  for (const auto& place : kDiskPlaces)
    if (within(folder, place) && folder != place)
      diskPoints.push_back(place / *folder.lexically_relative(place).begin());
  whereDisksAreMounted_ = std::any_of(diskPoints.begin(), diskPoints.end(), [&](const fs::path& point) {
    return within(folder, point) && within(point, lying) && point != lying;
  });
  if (lying != "/" && std::find(seen_.begin(), seen_.end(), lying) == seen_.end()) seen_.push_back(lying);
  look.mounted = folder == lying && lying != "/";
  look.named = named_;
  if (whereDisksAreMounted_) return look;
  look.programDisk = std::any_of(programDrives_.begin(), programDrives_.end(),
                                 [&](const fs::path& root) { return within(folder, root); });
  look.medium = named_ || look.programDisk || folder == lying;
  return look;
}

std::string DriveMedium::noMediumText() const {
  std::string text =
      "No hay ningún disco en la unidad: introdúzcalo y pulse Aceptar (en la carpeta " + folder_.string() +
      ", a la que lleva la unidad, no hay ningún disco montado). " +
      (whereDisksAreMounted_
           ? std::string("En esa carpeta se montan los discos extraíbles: no se toma como una carpeta de este "
                         "ordenador, aunque ") +
                 kFolderDrivesVariable + " nombre la unidad."
           : std::string("Si la unidad es una carpeta de este ordenador y no un disco, quien instaló la caja debe "
                         "nombrarla en ") +
                 kFolderDrivesVariable + ".");
  if (strays_.empty()) return text;
  text += std::string(" ") + kFolderDrivesVariable + " no nombra ninguna unidad con ";
  for (size_t i = 0; i < strays_.size(); ++i) text += (i ? ", \"" : "\"") + strays_[i] + "\"";
  return text + ".";
}

}  // namespace platform::zipctl
