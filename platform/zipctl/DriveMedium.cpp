#include "platform/zipctl/DriveMedium.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "platform/winpath/WholeFile.h"
#include "platform/winpath/WinPath.h"
#include "platform/zipctl/MountMemory.h"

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

// Field `index` (from 0) of each line that has it and that is no comment.
std::vector<fs::path> pathsInColumn(std::string_view text, size_t index) {
  std::vector<fs::path> paths;
  std::string point;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    const std::vector<std::string> fields{std::istream_iterator<std::string>(words), {}};
    if (fields.size() <= index || fields[0].starts_with('#') || !mountPointOfField(fields[index], point)) continue;
    paths.emplace_back(point);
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
    : path_(std::move(windowsPath)),
      drive_(driveOf(path_)),
      mounts_(std::move(mounts)),
      memory_(winpath::inFolder(winpath::programFolder(), kMountMemoryFile)) {
  const std::string letters = folderDriveLetters(strays_);
  named_ = drive_.size() == 2 && drive_[1] == ':' && letters.find(upper(drive_[0])) != std::string::npos;
  // The program folder's disk is the tree of the drive it is named on
  // (c: for C:\TPV), never a letter that merely holds it too: y: -> ~ holds
  // every stick's mount point under ~ as well.
  const fs::path linked = resolveNow(driveOf(winpath::toWindowsOnDriveC(winpath::programFolder())));
  // A letter of the system's root (Wine's z:) is the whole computer, not a disk.
  if (const fs::path root = linked.empty() ? fs::path() : fullPath(linked); root != root.root_path())
    programRoot_ = root;
}

void DriveMedium::remember(const fs::path& point) {
  if (point == point.root_path() || std::find(seen_.begin(), seen_.end(), point) != seen_.end()) return;
  // A memory that cannot take it keeps the point for this run only: the copy goes on.
  seen_.push_back(point);
  memory_.add(point);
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
  // Where the file lands, which may be a mount point of its own below the
  // drive's folder (C:\USB), or one a link in that folder leads to.
  const fs::path landing = look.file.empty() ? folder : fullPath(look.file.parent_path());
  const Mounts mounts = mounts_();
  // The file system a folder lies on is the one of the deepest mount point above it.
  const auto lyingOf = [&](const fs::path& inner) {
    fs::path lying = "/";
    for (const auto& point : mounts.mounted)
      if (within(inner, point) && within(point, lying)) lying = point;
    return lying;
  };
  const fs::path lying = lyingOf(folder), landingLies = lyingOf(landing);
  // A mount point between that one and the folder has nothing mounted on it.
  std::vector<fs::path> diskPoints = mounts.listed;
  diskPoints.insert(diskPoints.end(), seen_.begin(), seen_.end());
  for (const auto& place : kDiskPlaces)
    if (within(landing, place) && landing != place)
      diskPoints.push_back(place / *landing.lexically_relative(place).begin());
  const auto empty = std::find_if(diskPoints.begin(), diskPoints.end(), [&](const fs::path& point) {
    return within(landing, point) && within(point, landingLies) && point != landingLies;
  });
  // Then what the memory holds from earlier runs, by its line, which the
  // box names: taking that line out makes a folder of it again.
  rememberedAt_.reset();
  if (empty == diskPoints.end()) {
    const std::string inner = landing.string(), lies = landingLies.string();
    rememberedAt_ = memory_.find(
        [&](std::string_view point) { return pathWithin(inner, point) && pathWithin(point, lies) && point != lies; });
  }
  whereDisksAreMounted_ = empty != diskPoints.end() || rememberedAt_;
  remember(lying);
  remember(landingLies);
  look.mounted = folder == lying && lying != "/";
  look.named = named_;
  if (whereDisksAreMounted_) {
    // The box names the empty mount point where the drive's folder holds it.
    const fs::path& point = rememberedAt_ ? rememberedAt_->point : *empty;
    if (!within(folder, point)) folder_ = point;
    return look;
  }
  // Drive C's tree is the program folder's disk under whatever letter the
  // path was typed, once the path passes through it: Y:\drive_c\COPIAS with
  // y: -> ~ is C:\COPIAS, and Y:\drive_c\fuera, a link out of the tree, is
  // C:\fuera.
  const auto throughProgramDisk = [&] {
    if (programRoot_.empty()) return false;
    for (fs::path step = look.file.parent_path(); within(step, linked); step = step.parent_path()) {
      if (within(fullPath(step), programRoot_)) return true;
      if (step == linked) break;
    }
    return within(folder, programRoot_) || within(landing, programRoot_);
  };
  look.programDisk = throughProgramDisk();
  look.medium = named_ || look.programDisk || folder == lying;
  return look;
}

std::string DriveMedium::noMediumText() const {
  std::string text =
      "No hay ningún disco en la unidad: introdúzcalo y pulse Aceptar (en la carpeta " + folder_.string() +
      ", a la que lleva la unidad, no hay ningún disco montado). " +
      (whereDisksAreMounted_
           ? std::string("En esa carpeta se montan los discos extraíbles: no se toma como una carpeta de este "
                         "ordenador") +
                 (named_ ? std::string(", aunque ") + kFolderDrivesVariable + " nombre la unidad." : ".")
           : std::string("Si la unidad es una carpeta de este ordenador y no un disco, quien instaló la caja debe "
                         "nombrarla en ") +
                 kFolderDrivesVariable + ".");
  if (whereDisksAreMounted_ && rememberedAt_)
    text += " Así lo recuerda la línea " + std::to_string(rememberedAt_->number) + " de " + memory_.file().string() +
            " (\"" + rememberedAt_->point.string() +
            "\"), porque allí se vio un disco montado: si no es un disco sino una carpeta, quite esa línea.";
  if (strays_.empty()) return text;
  text += std::string(" ") + kFolderDrivesVariable + " no nombra ninguna unidad con ";
  for (size_t i = 0; i < strays_.size(); ++i) text += (i ? ", \"" : "\"") + strays_[i] + "\"";
  return text + ".";
}

}  // namespace platform::zipctl
