#include "platform/zipctl/KeptCopies.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <string>
#include <system_error>

#include "platform/winpath/WholeFile.h"
#include "platform/zipctl/RemovableMedium.h"
#include "platform/zipctl/WholeCopy.h"

namespace fs = std::filesystem;

namespace platform::zipctl {

namespace {

constexpr const char* kNote = ".place";

fs::path noteOf(const fs::path& copy) { return copy.string() + kNote; }

void forget(const fs::path& copy) {
  std::error_code ignored;
  fs::remove(noteOf(copy), ignored);
  fs::remove(copy, ignored);
}

// What a note says: the disk's number in its set on a line of its own,
// then the archive file. A note of an older copy names the file alone (a
// path from the root): its disk is told as -1.
struct Place {
  fs::path archive;  // empty when the note names none
  int disk = -1;
};

std::string noteText(int disk, const fs::path& archive) { return std::to_string(disk) + "\n" + archive.string(); }

Place placeOf(const fs::path& copy) {
  std::string note, unused;
  if (!winpath::readWholeFile(noteOf(copy), note, unused)) return {};
  if (note.starts_with('/')) return {note};
  const size_t end = note.find('\n');
  int disk = -1;
  const auto read = std::from_chars(note.data(), note.data() + std::min(end, note.size()), disk);
  if (end == std::string::npos || read.ptr != note.data() + end || read.ec != std::errc()) return {};
  return {note.substr(end + 1), disk};
}

// Each kept copy of `folder` with its note; a copy without one (a program
// killed between the two) is no copy kept, and goes.
template <class Each>
void forEachKept(const fs::path& folder, Each each) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const fs::path file = entry.path();
    if (file.extension() == kNote) continue;
    std::error_code missing;
    if (fs::exists(noteOf(file), missing))
      each(file);
    else
      fs::remove(file, missing);
  }
}

}  // namespace

KeptCopies::KeptCopies(fs::path folder) : folder_(folder.empty() ? temp_.path() : std::move(folder)) {}

bool KeptCopies::keep(int disk, const fs::path& archive) {
  drop(disk);
  std::error_code error;
  if (folder_.empty()) return false;
  if (!fs::is_directory(folder_, error)) {
    if (!fs::create_directories(folder_, error) || !winpath::syncFolder(folder_.parent_path())) return false;
  }
  std::string name = (folder_ / "old-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  ::close(fd);
  std::string unused;
  // The note last: its replace syncs the folder, which names the copy too.
  if (!copyWhole(archive, name) || !winpath::replaceFile(noteOf(name), noteText(disk, archive), unused)) {
    forget(name);
    return false;
  }
  kept_[disk] = name;
  return true;
}

bool KeptCopies::putBack(int disk, const fs::path& archive, const fs::path& part) const {
  const auto kept = kept_.find(disk);
  if (kept == kept_.end()) return false;
  if (copyWhole(kept->second, part) && winpath::renameSynced(part, archive)) return true;
  ::unlink(part.c_str());
  return false;
}

void KeptCopies::drop(int disk) {
  const auto kept = kept_.find(disk);
  if (kept == kept_.end()) return;
  forget(kept->second);
  kept_.erase(kept);
}

void KeptCopies::dropAll() {
  for (const auto& [disk, copy] : kept_) forget(copy);
  kept_.clear();
}

void KeptCopies::dropLeftFor(const fs::path& archive) {
  forEachKept(folder_, [&](const fs::path& copy) {
    if (placeOf(copy).archive == archive) forget(copy);
  });
}

void putBackLeftCopies(const fs::path& folder) {
  // Of the disks one copy took through the same drive, only the last it
  // came to can be left with its segment begun: the ones before were
  // finished, and their old archives are not this disk's.
  std::map<fs::path, std::pair<int, fs::path>> lastOfEach;
  forEachKept(folder, [&](const fs::path& copy) {
    const Place place = placeOf(copy);
    if (place.archive.empty()) return;
    const auto [last, first] = lastOfEach.try_emplace(place.archive, place.disk, copy);
    if (!first && place.disk > last->second.first) last->second = {place.disk, copy};
  });
  for (const auto& [archive, last] : lastOfEach) {
    const fs::path& copy = last.second;
    const fs::path part = RemovableMedium::partName(archive);
    std::error_code error;
    if (fs::exists(fs::symlink_status(archive, error)) || !fs::is_regular_file(fs::symlink_status(part, error)))
      continue;
    // The segment's room is the old archive's.
    if (copyWhole(copy, part) && winpath::renameSynced(part, archive)) forget(copy);
  }
}

}  // namespace platform::zipctl
