#include "platform/zipctl/RemovableMedium.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/winpath/WinPath.h"
#include "platform/zipctl/ArchiveResult.h"
#include "platform/zipctl/WholeCopy.h"

namespace fs = std::filesystem;

namespace platform::zipctl {

namespace {

uint64_t volumeSizeSetting() {
  const char* setting = std::getenv(kVolumeSizeVariable);
  if (!setting) return 0;
  char* end = nullptr;
  const unsigned long long size = std::strtoull(setting, &end, 10);
  return end != setting && *end == '\0' ? size : 0;
}

// What the file system of `folder` says this user may still write, and its block.
struct Room {
  uint64_t free = 0;
  uint64_t block = 1;
};
Room roomOf(const fs::path& folder) {
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) return {};
  const uint64_t block = info.f_frsize ? info.f_frsize : info.f_bsize;
  return {static_cast<uint64_t>(info.f_bavail) * block, std::max<uint64_t>(block, 1)};
}

// What a file may hold on the medium of `folder`: the blocks this user may
// take, less those the file takes for its block map (on ext2 a block of
// pointers for every block/4 data blocks, and a few of the next levels;
// extents take far fewer).
uint64_t writableSpace(const fs::path& folder) {
  const Room room = roomOf(folder);
  const uint64_t blocks = room.free / room.block;
  const uint64_t pointers = std::max<uint64_t>(room.block / 4, 2);
  const uint64_t map = blocks / pointers + blocks / (pointers * pointers) + 3;
  return blocks > map ? (blocks - map) * room.block : 0;
}

// Whether the blocks of `archive` return to what this user may write once it
// is gone. They do unless the disk's reserve for root is in use (this user
// may write nothing beside the archive) and the archive is another user's:
// root may have written it into that reserve, and what it frees there only
// root may take again.
bool comesBackOnceGone(const fs::path& archive) {
  struct stat info {};
  if (::stat(archive.c_str(), &info) != 0) return false;
  return ::geteuid() == 0 || info.st_uid == ::geteuid() || roomOf(archive.parent_path()).free > 0;
}

bool isFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

}  // namespace

fs::path resolveNow(const std::string& windowsPath) {
  if (windowsPath.empty()) return {};
  const auto resolved = winpath::resolve(windowsPath);
  return resolved ? *resolved.path : fs::path();
}

RemovableMedium::RemovableMedium(std::string archivePath, AskForDisk askForDisk, AskToDropOld askToDropOld)
    : archivePath_(std::move(archivePath)),
      askForDisk_(std::move(askForDisk)),
      askToDropOld_(std::move(askToDropOld)) {}

RemovableMedium::~RemovableMedium() { dropPart(); }

fs::path RemovableMedium::partName(const fs::path& final) {
  return final.parent_path() / ("." + final.filename().string() + ".part");
}

RemovableMedium::Segments::const_iterator RemovableMedium::writtenSegment() const {
  struct stat info {};
  if (::stat(final_.c_str(), &info) != 0) return written_.end();
  return std::find(written_.begin(), written_.end(), std::pair{info.st_dev, info.st_ino});
}

int RemovableMedium::begin(int disk, uint64_t& capacity) {
  do {
    if (disk > 0 && !askForDisk_(disk + 1)) return kCancelled;
    final_ = resolveNow(archivePath_);
  } while (disk > 0 && writtenSegment() != written_.end());
  // The disk before left the drive with its segment: its old archive is not needed.
  dropKept();
  disk_ = disk;
  std::error_code error;
  if (final_.empty() || !fs::is_directory(final_.parent_path(), error)) return kArchiveWriteFailed;
  fd_ = ::open(partName(final_).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return kArchiveWriteFailed;
  open_ = true;
  oldArchive_ = fs::is_regular_file(final_, error);
  oldComesBack_ = oldArchive_ && comesBackOnceGone(final_);
  const uint64_t old = oldArchive_ ? fs::file_size(final_, error) : 0;
  free_ = writableSpace(final_.parent_path());
  segmentSize_ = 0;
  const uint64_t setting = volumeSizeSetting();
  capacity = setting > 0 ? setting : free_ + (error ? 0 : old);
  return kSuccess;
}

int RemovableMedium::write(const char* data, size_t size, size_t& taken) {
  taken = 0;
  if (oldArchive_ && segmentSize_ + size > free_)
    if (const int r = giveWay()) return r;
  size_t piece = size;
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, std::min(piece, size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && isFull(errno)) {
      // Full before the planned end: the old archive's room first.
      if (oldArchive_) {
        if (const int r = giveWay()) return r;
        continue;
      }
      // A file system may refuse a write larger than its room as a whole
      // (ext4 takes nothing of it): smaller pieces, none larger than what it
      // says is free, take the room there is. The segment ends once nothing
      // is free or a single block is refused.
      const Room room = roomOf(final_.parent_path());
      if (room.free == 0 || piece <= room.block) return kVolumeFull;
      piece = static_cast<size_t>(std::min<uint64_t>(piece / 2, room.free));
      continue;
    }
    if (n <= 0) return kArchiveWriteFailed;
    data += n;
    size -= static_cast<size_t>(n);
    taken += static_cast<size_t>(n);
    segmentSize_ += static_cast<uint64_t>(n);
  }
  return kSuccess;
}

int RemovableMedium::cut(uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0 || ::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0)
    return kArchiveWriteFailed;
  segmentSize_ = size;
  return kSuccess;
}

int RemovableMedium::finish(bool last) {
  const bool written = ::fsync(fd_) == 0 || errno == EINVAL;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  // When another disk will be asked for, this one may still be in the drive
  // when the person gives up: the old archive that the segment replaces
  // waits on the hard disk till then.
  const int kept = written && closed && !last && oldArchive_ ? keepOld() : kSuccess;
  if (!written || !closed || kept != kSuccess || ::rename(partName(final_).c_str(), final_.c_str()) != 0) {
    ::unlink(partName(final_).c_str());
    return kept != kSuccess ? kept : kArchiveWriteFailed;
  }
  open_ = false;
  oldArchive_ = false;
  if (last) dropKept();
  struct stat info {};
  if (::stat(final_.c_str(), &info) == 0) written_.emplace_back(info.st_dev, info.st_ino);
  return kSuccess;
}

fs::path RemovableMedium::keptCopy() const { return keeping_.path() / "old.zip"; }

int RemovableMedium::keepOld() {
  if (keeping_ && oldComesBack_ && copyWhole(final_, keptCopy())) {
    keptFor_ = disk_;
    return kSuccess;
  }
  dropKept();
  return askToDropOld_ && askToDropOld_() ? kSuccess : kCancelled;
}

int RemovableMedium::giveWay() {
  if (const int r = keepOld()) return r;
  if (::unlink(final_.c_str()) != 0 && errno != ENOENT) return kArchiveWriteFailed;
  oldArchive_ = false;
  return kSuccess;
}

void RemovableMedium::dropKept() {
  if (!keeping_) return;
  std::error_code ignored;
  fs::remove(keptCopy(), ignored);
  keptFor_ = -1;
}

void RemovableMedium::dropPart() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(partName(final_).c_str());
}

void RemovableMedium::discard() {
  dropPart();
  mendDrive();
}

void RemovableMedium::mendDrive() {
  // The disk in the drive: the one whose segment did not complete, or the
  // one holding a segment of this copy.
  int inDrive = open_ ? disk_ : -1;
  open_ = false;
  final_ = resolveNow(archivePath_);
  if (inDrive < 0) {
    const auto segment = writtenSegment();
    if (segment == written_.end()) return;
    inDrive = static_cast<int>(segment - written_.begin());
    ::unlink(final_.c_str());
  }
  if (inDrive != keptFor_) return;
  const fs::path part = partName(final_);
  if (copyWhole(keptCopy(), part) && ::rename(part.c_str(), final_.c_str()) != 0) ::unlink(part.c_str());
}

}  // namespace platform::zipctl
