#include "platform/zipctl/RemovableMedium.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/errors/RunTimeError.h"
#include "platform/winpath/WholeFile.h"
#include "platform/zipctl/ArchiveResult.h"

namespace fs = std::filesystem;

namespace platform::zipctl {

namespace {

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

// What a file may hold in `blocks` free blocks of `block` bytes: less the
// blocks it takes for its block map (on ext2 a block of pointers for every
// block/4 data blocks, and a few of the next levels; extents take far fewer).
uint64_t fileSpace(uint64_t blocks, uint64_t block) {
  const uint64_t pointers = std::max<uint64_t>(block / 4, 2);
  const uint64_t map = blocks / pointers + blocks / (pointers * pointers) + 3;
  return blocks > map ? (blocks - map) * block : 0;
}

// What a file may hold on the medium of `folder`, written by this user.
uint64_t writableSpace(const fs::path& folder) {
  const Room room = roomOf(folder);
  return fileSpace(room.free / room.block, room.block);
}

// Whether this user could write `archive` again on its disk once it is gone:
// the blocks it takes now must be free to this user then. Its removal gives
// its blocks to this user only while the disk's reserve for root is whole;
// once nothing is free to this user, the reserve may be in use (root wrote
// into it, whoever owns the files), and what the removal frees may go to
// filling it again. Root may write anywhere.
bool comesBackOnceGone(const fs::path& archive) {
  struct stat info {};
  struct statvfs disk {};
  if (::stat(archive.c_str(), &info) != 0 || statvfs(archive.parent_path().c_str(), &disk) != 0) return false;
  const uint64_t block = std::max<uint64_t>(disk.f_frsize ? disk.f_frsize : disk.f_bsize, 1);
  const bool root = ::geteuid() == 0;
  const uint64_t free = root ? disk.f_bfree : disk.f_bavail;
  const uint64_t taken = (static_cast<uint64_t>(info.st_blocks) * 512 + block - 1) / block;
  const uint64_t freed = root || free > 0 ? taken : 0;
  return free + freed >= taken;
}

// What a segment left begun by a copy killed before it was named takes:
// this copy begins its own in its place, which frees it.
uint64_t leftBegunRoom(const fs::path& part) {
  struct stat info {};
  return ::lstat(part.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_blocks) * 512 : 0;
}

bool isFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// A disk mounted read-only, or one this user may not write.
bool refusesWriting(int error) { return error == EROFS || error == EACCES || error == EPERM; }

// What a box that asks for another disk in a drive that is a folder adds.
constexpr const char* kNoSecondDisk =
    "Si la unidad es una carpeta de este ordenador, no admite un segundo disco: pulse Cancelar y la copia anterior "
    "quedará como estaba.";

// The size of `file`; 0 when it cannot be told.
uint64_t sizeOf(const fs::path& file) {
  std::error_code error;
  const uint64_t size = fs::file_size(file, error);
  return error ? 0 : size;
}

}  // namespace

RemovableMedium::RemovableMedium(std::string archivePath, AskForDisk askForDisk, AskToDropOld askToDropOld,
                                 fs::path keptCopies)
    : archivePath_(std::move(archivePath)),
      drive_(archivePath_),
      askForDisk_(std::move(askForDisk)),
      askToDropOld_(std::move(askToDropOld)),
      kept_(std::move(keptCopies)) {}

RemovableMedium::~RemovableMedium() { dropPart(); }

fs::path RemovableMedium::partName(const fs::path& final) {
  return final.parent_path() / ("." + final.filename().string() + ".part");
}

int RemovableMedium::diskInDrive() {
  const DriveMedium::Look look = drive_.look();
  final_ = look.file;
  return look.medium ? matchingPrint(final_, written_) : -1;
}

int RemovableMedium::begin(int disk, uint64_t least, uint64_t& capacity) {
  // A drive that is a folder may have its stick changed, or be the one
  // folder there is: asked for the next disk, the person is told which.
  std::string why;
  if (disk > 0 && folderDrive_)
    why = "El disco " + std::to_string(disk) + " de esta copia, en la unidad, ya está lleno (carpeta " +
          final_.parent_path().string() + "): cámbielo por otro y pulse Aceptar. " + kNoSecondDisk;
  return ready(disk, disk > 0, Request::Next, std::move(why), least, capacity);
}

int RemovableMedium::ready(int disk, bool ask, Request request, std::string why, uint64_t least, uint64_t& capacity) {
  // Disks of the size set take no more for being others.
  const uint64_t setting = volumeSize().bytes;
  if (setting > 0 && setting < least) return kVolumeTooSmall;
  for (;; ask = true) {
    // The program folder's drive is the one disk there is: when it takes no
    // more, no other is asked for.
    if (ask && folder_) return folderFull(ENOSPC);
    if (ask && !askForDisk_(disk + 1, request, why)) return kCancelled;
    why.clear();
    const DriveMedium::Look look = drive_.look();
    final_ = look.file;
    folder_ = look.programDisk;
    folderDrive_ = look.medium && look.named;
    std::error_code error;
    if (final_.empty()) return failed(ENODEV, archivePath_);
    // An empty drive's folder may be missing: the stick holds it.
    if (!look.medium) {
      request = Request::IntoAnEmptyDrive;
      why = drive_.noMediumText();
      continue;
    }
    if (folder_) makeFolder(look.folder);
    if (!fs::is_directory(final_.parent_path(), error)) return failed(error ? error.value() : ENOENT);
    // A disk of this copy: it was not changed. A drive that is a folder
    // of this computer cannot be: that is for the person to know.
    if (const int inDrive = matchingPrint(final_, written_); inDrive >= 0) {
      request = Request::Next;
      why = "En la unidad sigue el disco " + std::to_string(inDrive + 1) + " de esta copia, ya lleno (carpeta " +
            final_.parent_path().string() + "): cámbielo por otro y pulse Aceptar. " + kNoSecondDisk;
      continue;
    }
    oldArchive_ = fs::is_regular_file(final_, error);
    const uint64_t old = oldArchive_ ? sizeOf(final_) : 0;
    free_ = writableSpace(final_.parent_path()) + leftBegunRoom(partName(final_));
    request = Request::InPlaceOfAFullOne;
    // A disk full of other files, beside at most an old archive too short
    // to make room, cannot take the start of the segment.
    if (free_ + old < least) continue;
    // Nor can the program folder's drive take more than it has room for, or
    // than the size set: the copy fails before its old archive gives way.
    if (folder_ && setting > 0 && archiveSize_ > setting) return folderFull(EFBIG);
    if (folder_ && archiveSize_ > free_ + old) return folderFull(ENOSPC);
    fd_ = ::open(partName(final_).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0 && isFull(errno)) continue;
    // A disk that may not be written is changed as a full one is; the
    // program folder's drive has no other.
    if (fd_ < 0 && !folder_ && refusesWriting(errno)) {
      const std::string refusal = errors::mediumError(errno).description;
      const fs::path folder = final_.parent_path();
      // Empty, not written to and with nothing mounted on it, the folder is
      // a mount point waiting for its disk, whoever owns it.
      if (!look.mounted && fs::is_empty(folder, error)) {
        request = Request::IntoAnEmptyDrive;
        why = "No hay ningún disco en la unidad: introdúzcalo y pulse Aceptar (la carpeta " + folder.string() +
              ", a la que lleva la unidad, está vacía y no se puede escribir en ella: " + refusal + ").";
      } else {
        request = Request::InPlaceOfAReadOnlyOne;
        why = folder.string() + ": " + refusal + ".";
      }
      continue;
    }
    if (fd_ < 0) return failed(errno);
    disk_ = disk;
    open_ = true;
    oldComesBack_ = oldArchive_ && comesBackOnceGone(final_);
    segmentSize_ = 0;
    capacity = setting > 0 ? setting : free_ + old;
    return kSuccess;
  }
}

int RemovableMedium::replace(uint64_t least, uint64_t& capacity) {
  dropPart();
  open_ = false;
  if (replaced_.count(disk_)) mend(disk_, false);
  return ready(disk_, true, Request::InPlaceOfAFullOne, {}, least, capacity);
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
    if (n <= 0) return failed(n < 0 ? errno : EIO);
    data += n;
    size -= static_cast<size_t>(n);
    taken += static_cast<size_t>(n);
    segmentSize_ += static_cast<uint64_t>(n);
  }
  return kSuccess;
}

int RemovableMedium::cut(uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0 || ::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0)
    return failed(errno);
  segmentSize_ = size;
  return kSuccess;
}

int RemovableMedium::finish(bool last) {
  // Another disk would follow, and the program folder's drive has none.
  if (folder_ && !last) {
    dropPart();
    const uint64_t setting = volumeSize().bytes;
    return folderFull(setting > 0 && segmentSize_ >= setting ? EFBIG : ENOSPC);
  }
  const bool written = ::fsync(fd_) == 0 || errno == EINVAL;
  int failure = written ? 0 : errno;
  const bool closed = ::close(fd_) == 0;
  if (!closed && !failure) failure = errno;
  fd_ = -1;
  // When another disk will be asked for, the copy may still be given up:
  // the old archive that the segment replaces waits on the hard disk till
  // the set is done, its note telling the segment by its print, so that
  // the next run finds the disk again after a kill.
  const int kept = written && closed && !last && oldArchive_ ? keepOld() : kSuccess;
  const std::optional<ContentPrint> print =
      written && closed && !last ? printOf(partName(final_)) : std::optional<ContentPrint>{};
  if (print && kept_.holds(disk_)) kept_.replacedBy(disk_, *print);
  // The disk is done only once its folder names the segment on the device:
  // a stick pulled at the next prompt or at the end box holds it.
  if (!written || !closed || kept != kSuccess || !winpath::renameSynced(partName(final_), final_)) {
    if (!failure) failure = errno;
    ::unlink(partName(final_).c_str());
    return kept != kSuccess ? kept : failed(failure);
  }
  if (oldArchive_) replaced_.insert(disk_);
  open_ = false;
  oldArchive_ = false;
  if (last) {
    kept_.dropAll();
    kept_.dropLeftFor(final_);
    replaced_.clear();
  } else {
    // Known from now on by its bytes, while other disks are asked for.
    written_.push_back(print.value_or(ContentPrint{}));
  }
  return kSuccess;
}

std::vector<int> RemovableMedium::oldArchivesLost() const {
  std::vector<int> disks;
  for (const int disk : replaced_) disks.push_back(disk + 1);
  return disks;
}

int RemovableMedium::failed(int errnum, const std::string& place) {
  failure_ = {place.empty() ? final_.parent_path().string() : place, errnum, false};
  return kArchiveWriteFailed;
}

int RemovableMedium::folderFull(int errnum) {
  failure_ = {final_.parent_path().string(), errnum, true};
  return kArchiveWriteFailed;
}

// Only below the drive's own folder, and only when that is there: a folder
// made anywhere else could land where a disk is missing.
void RemovableMedium::makeFolder(const fs::path& drive) const {
  const fs::path folder = final_.parent_path();
  const fs::path below = folder.lexically_relative(drive);
  std::error_code error;
  if (below.empty() || *below.begin() == ".." || *below.begin() == "." || !fs::is_directory(drive, error)) return;
  fs::create_directories(folder, error);
}

// A whole copy that could not surely go back is kept all the same when the
// old archive is let go: it goes back if the disk takes it.
int RemovableMedium::keepOld() {
  const bool whole = kept_.keep(disk_, final_);
  if ((whole && oldComesBack_) || (askToDropOld_ && askToDropOld_())) return kSuccess;
  kept_.drop(disk_);
  return kCancelled;
}

int RemovableMedium::giveWay() {
  if (const int r = keepOld()) return r;
  if (::unlink(final_.c_str()) != 0 && errno != ENOENT) return failed(errno);
  oldArchive_ = false;
  replaced_.insert(disk_);
  return kSuccess;
}

void RemovableMedium::dropPart() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(partName(final_).c_str());
}

void RemovableMedium::discard() {
  dropPart();
  // The disk in the drive: the one whose segment did not complete, or one
  // holding a segment of this copy.
  const int inDrive = diskInDrive();
  if (open_) {
    mend(disk_, false);
  } else if (inDrive >= 0) {
    mend(inDrive, true);
  }
  open_ = false;
  // Then each other disk whose old archive waits to go back, asked for again.
  for (;;) {
    const auto waiting =
        std::find_if(replaced_.begin(), replaced_.end(), [this](int disk) { return kept_.holds(disk); });
    if (waiting == replaced_.end()) break;
    const int wanted = *waiting;
    if (!askForDisk_(wanted + 1, Request::ToPutItsOldOneBack, {})) {
      kept_.drop(wanted);
      continue;
    }
    if (const int disk = diskInDrive(); disk >= 0) mend(disk, true);
  }
  kept_.dropAll();
}

// The old archive goes back over the segment, never after it went: a kill
// between the two would leave the disk with neither.
void RemovableMedium::mend(int disk, bool segment) {
  if (replaced_.count(disk) && kept_.holds(disk) && kept_.putBack(disk, final_, partName(final_)))
    replaced_.erase(disk);
  else if (segment)
    ::unlink(final_.c_str());
  // Back or not, it is not asked for again.
  kept_.drop(disk);
}

}  // namespace platform::zipctl
