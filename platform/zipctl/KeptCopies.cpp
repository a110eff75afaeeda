#include "platform/zipctl/KeptCopies.h"

#include <unistd.h>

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

// The archive file the note of `copy` names; empty when it names none.
fs::path placeOf(const fs::path& copy) {
  std::string place, unused;
  return winpath::readWholeFile(noteOf(copy), place, unused) ? fs::path(place) : fs::path();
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
  if (!copyWhole(archive, name) || !winpath::replaceFile(noteOf(name), archive.string(), unused)) {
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
    if (placeOf(copy) == archive) forget(copy);
  });
}

void putBackLeftCopies(const fs::path& folder) {
  forEachKept(folder, [](const fs::path& copy) {
    const fs::path archive = placeOf(copy);
    if (archive.empty()) return;
    const fs::path part = RemovableMedium::partName(archive);
    std::error_code error;
    if (fs::exists(fs::symlink_status(archive, error)) || !fs::is_regular_file(fs::symlink_status(part, error))) return;
    // The segment's room is the old archive's.
    if (copyWhole(copy, part) && winpath::renameSynced(part, archive)) forget(copy);
  });
}

}  // namespace platform::zipctl
