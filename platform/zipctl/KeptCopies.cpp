#include "platform/zipctl/KeptCopies.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/winpath/WholeFile.h"
#include "platform/zipctl/ContentPrint.h"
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

// What a note says: on its first line the disk's number in its set, then,
// once that disk's segment is written whole, that segment's print, and
// "back" while the copy is on its way back onto its disk; then the archive
// file. A note of an older copy names the file alone (a path from the
// root): its disk is told as -1.
struct Place {
  fs::path archive;  // empty when the note names none
  int disk = -1;
  std::optional<ContentPrint> replacedBy = {};  // the segment written in its place
  bool goingBack = false;
};

constexpr std::string_view kGoingBack = "back";

// A digest's bytes as hexadecimal digits, so that the note stays lines of text.
std::string hex(const std::string& bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (const unsigned char byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

std::optional<std::string> bytesOf(std::string_view text) {
  std::string bytes;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    unsigned value = 0;
    if (std::from_chars(text.data() + i, text.data() + i + 2, value, 16).ptr != text.data() + i + 2) return {};
    bytes += static_cast<char>(value);
  }
  if (text.size() % 2 != 0) return {};
  return bytes;
}

std::string noteText(const Place& place) {
  std::string first = std::to_string(place.disk);
  if (place.replacedBy) first += " " + std::to_string(place.replacedBy->size) + " " + hex(place.replacedBy->digest);
  if (place.goingBack) first += " " + std::string(kGoingBack);
  return first + "\n" + place.archive.string();
}

Place placeOf(const fs::path& copy) {
  std::string note, unused;
  if (!winpath::readWholeFile(noteOf(copy), note, unused)) return {};
  if (note.starts_with('/')) return {note};
  const size_t end = note.find('\n');
  if (end == std::string::npos) return {};
  Place place{note.substr(end + 1)};
  const char* lineEnd = note.data() + end;
  auto read = std::from_chars(note.data(), lineEnd, place.disk);
  if (read.ec != std::errc()) return {};
  std::string_view rest(read.ptr, static_cast<size_t>(lineEnd - read.ptr));
  if (rest.ends_with(" " + std::string(kGoingBack))) {
    place.goingBack = true;
    rest.remove_suffix(kGoingBack.size() + 1);
  }
  if (!rest.empty()) {
    ContentPrint print;
    read = std::from_chars(rest.data() + 1, rest.data() + rest.size(), print.size);
    if (rest[0] != ' ' || read.ec != std::errc() || read.ptr == rest.data() + rest.size() || *read.ptr != ' ')
      return {};
    const auto digest =
        bytesOf(std::string_view(read.ptr + 1, static_cast<size_t>(rest.data() + rest.size() - read.ptr - 1)));
    if (!digest) return {};
    print.digest = *digest;
    place.replacedBy = print;
  }
  return place;
}

bool rewriteNote(const fs::path& copy, const Place& place) {
  std::string unused;
  return winpath::replaceFile(noteOf(copy), noteText(place), unused);
}

// The old archive `copy` back on its disk as `archive`, in place of the
// segment begun there or written whole, through `part`. The note says first
// that it is going back: once the segment gives way, the disk no longer
// tells which of the kept copies it had, and a kill from then on leaves it
// with `part` alone, as the last disk of a killed copy is left.
bool bringBack(const fs::path& copy, const fs::path& archive, const fs::path& part) {
  Place place = placeOf(copy);
  place.goingBack = true;
  std::error_code error;
  // The segment's room is the old archive's: it becomes the part, which the copy truncates.
  if (place.archive.empty() || !rewriteNote(copy, place) ||
      (fs::exists(fs::symlink_status(archive, error)) && !winpath::renameSynced(archive, part)))
    return false;
  if (copyWhole(copy, part) && winpath::renameSynced(part, archive)) return true;
  ::unlink(part.c_str());
  return false;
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
  // The note last: its replace syncs the folder, which names the copy too.
  if (!copyWhole(archive, name) || !rewriteNote(name, {archive, disk})) {
    forget(name);
    return false;
  }
  kept_[disk] = name;
  return true;
}

bool KeptCopies::replacedBy(int disk, const ContentPrint& segment) const {
  const auto kept = kept_.find(disk);
  if (kept == kept_.end()) return false;
  Place place = placeOf(kept->second);
  place.replacedBy = segment;
  return !place.archive.empty() && rewriteNote(kept->second, place);
}

bool KeptCopies::putBack(int disk, const fs::path& archive, const fs::path& part) const {
  const auto kept = kept_.find(disk);
  return kept != kept_.end() && bringBack(kept->second, archive, part);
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
  std::map<fs::path, std::vector<std::pair<fs::path, Place>>> keptFor;  // by archive file
  forEachKept(folder, [&](const fs::path& copy) {
    Place place = placeOf(copy);
    if (!place.archive.empty()) keptFor[place.archive].emplace_back(copy, std::move(place));
  });
  for (const auto& [archive, copies] : keptFor) {
    const fs::path part = RemovableMedium::partName(archive);
    std::error_code error;
    const fs::path* back = nullptr;
    if (fs::exists(fs::symlink_status(archive, error))) {
      // A disk the killed copy had written whole: its segment, known by its
      // print, is of a set that will never be whole.
      std::vector<ContentPrint> prints;
      std::vector<const fs::path*> of;
      for (const auto& [copy, place] : copies)
        if (place.replacedBy) {
          prints.push_back(*place.replacedBy);
          of.push_back(&copy);
        }
      if (const int found = matchingPrint(archive, prints); found >= 0) back = of[size_t(found)];
    } else if (fs::is_regular_file(fs::symlink_status(part, error))) {
      // The disk the copy was killed on with its segment begun, or the one
      // whose old archive was on its way back: of the disks one copy took
      // through the same drive, only the last it came to can be left
      // begun, as the ones before were finished.
      const auto last = std::max_element(copies.begin(), copies.end(), [](const auto& a, const auto& b) {
        return std::pair(a.second.goingBack, a.second.disk) < std::pair(b.second.goingBack, b.second.disk);
      });
      back = &last->first;
    }
    if (back && bringBack(*back, archive, part)) forget(*back);
  }
}

}  // namespace platform::zipctl
