#pragma once
// The segments of a spanned archive on a removable drive. Every segment is
// the archive's file (A:\COPIA.ZIP) on the medium mounted at the drive when
// the segment is written; the drive is resolved anew for every segment, so
// swapping the medium behind the drive's link is changing the disk.
//
// A segment is written beside its final name and takes that name only when
// it is complete, so a failure never leaves a half-written archive file on a
// medium. The old archive on a medium stays there while the new segment
// fits beside it in the free space; the part of the segment that does not
// fit is written only after the old archive gave way. Before it gives way,
// a copy of it goes to the hard disk (KeptCopies.h), and it counts only when
// it is whole; when the hard disk cannot hold a whole copy, or the
// medium could not take the old archive back once it is gone (this user
// could not write as much again there: the disk is inside the blocks
// reserved for root), the person is asked whether the old archive may go
// without a copy that surely comes back. A medium that is full before the
// segment's planned end (ENOSPC, EDQUOT, EFBIG) ends the segment at what it
// took; one that takes none of it (full of other files), or whose room,
// counting what its old archive frees, is too little for what the segment
// must begin with, holds no segment, and another disk is asked for in its
// place: a file too short to be a segment never replaces its old archive.
// A medium that may not be written (mounted read-only, or not this user's)
// is changed the same way, saying why; an empty folder that may not be
// written, with nothing mounted on it, is an empty mount point, a drive
// with no disk.
// A drive that still holds a segment of this archive when the next disk is
// asked for was not changed: the disk is asked for again, so a forgotten swap
// never writes one disk of the copy over another. A disk is known by the
// segment it holds, byte for byte (ContentPrint.h). A drive with nothing
// mounted on it holds no disk (DriveMedium.h): the disk is asked for again,
// the first one too, saying so, and nothing is written on the system disk.
//
// The copies of the old archives wait on the hard disk until the last
// segment is written. The drive that holds the program folder is the hard
// disk, which no swap changes: a copy that does not fit there fails, saying
// so, and no other disk is asked for; a folder of the archive's path that is
// not there yet is made there. A copy that fails or is given up half-way (a disk
// prompt cancelled, a later disk failing) takes its segment off the medium
// in the drive and puts back the old archive there, only whole; then it asks
// for each other disk whose old archive it replaced, and does the same. The
// disks whose old archive is not back (not given again, no room for it, let
// go without a copy) are told by oldArchivesLost().
//
// The size of a volume is the setting TW_VOLUME_SIZE (bytes), else what this
// user may write on the medium (less the blocks a file of that size takes
// for its block map), counting the archive file it replaces and a segment
// that a copy killed before naming it left begun there.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/zipctl/ContentPrint.h"
#include "platform/zipctl/DriveMedium.h"
#include "platform/zipctl/KeptCopies.h"
#include "platform/zipctl/SplitLayout.h"
#include "platform/zipctl/VolumeSize.h"

namespace platform::zipctl {

class RemovableMedium : public VolumeSink {
 public:
  // Why a disk is asked for.
  enum class Request {
    Next,               // the next disk of the copy
    IntoAnEmptyDrive,   // the drive holds no disk (DriveMedium.h): the one asked for
    InPlaceOfAFullOne,  // the one in the drive took nothing: another under its number
    // The one in the drive may not be written (mounted read-only, or not
    // this user's): another under its number.
    InPlaceOfAReadOnlyOne,
    ToPutItsOldOneBack,  // a disk already written, to get its old archive back
  };
  // Asked for disk `disk` (numbered from 1), with why it is asked for when
  // the drive holds none (IntoAnEmptyDrive: DriveMedium::noMediumText, or
  // an empty folder that may not be written), when the disk in it may not
  // be written (its folder and the refusal), or, on a drive that is a
  // folder, when the disk of this copy in it is full; else `why` is empty.
  // False cancels.
  using AskForDisk = std::function<bool(int disk, Request request, const std::string& why)>;
  // Asked when the old archive must give way and no copy of it can be kept
  // that surely goes back whole: true lets it go all the same, false cancels.
  using AskToDropOld = std::function<bool()>;

  // The old archives wait in `keptCopies` (KeptCopies.h).
  RemovableMedium(std::string archivePath, AskForDisk askForDisk, AskToDropOld askToDropOld,
                  std::filesystem::path keptCopies = {});
  ~RemovableMedium() override;

  int begin(int disk, uint64_t least, uint64_t& capacity) override;
  int write(const char* data, size_t size, size_t& taken) override;
  int replace(uint64_t least, uint64_t& capacity) override;
  int cut(uint64_t size) override;
  int finish(bool last) override;
  void discard() override;

  // The size of the whole archive: on the drive that holds the program
  // folder (DriveMedium.h), the one disk there is, a folder with no room
  // for it, or with a disk size set smaller, is full before anything is
  // written there.
  void setArchiveSize(uint64_t bytes) { archiveSize_ = bytes; }

  // After a copy that did not end: the disks (numbered from 1) that held an
  // old archive and no longer hold it.
  std::vector<int> oldArchivesLost() const;

  // After kArchiveWriteFailed: what failed (the archive's path as given
  // when its drive does not resolve, else the drive's folder) and the errno
  // of the failure. `folder`: the drive holds the program folder, which
  // takes no second disk, and the copy does not fit there; errnum EFBIG when
  // the copy is larger than the size set, else ENOSPC.
  struct Failure {
    std::string place;
    int errnum = 0;
    bool folder = false;
  };
  const Failure& failure() const { return failure_; }

  // The name of a segment while it is written, beside its final name.
  static std::filesystem::path partName(const std::filesystem::path& final);

 private:
  using Segments = std::vector<ContentPrint>;
  // Disk `disk` in the drive, asked for by `request` when `ask`, and ready
  // for a segment that begins with `least` bytes.
  int ready(int disk, bool ask, Request request, std::string why, uint64_t least, uint64_t& capacity);
  // The drive looked at anew (`final_` resolved): the disk of this copy
  // whose segment its archive file is, or -1 (also when it holds no disk).
  int diskInDrive();
  // The old archive, about to be replaced, copied to the hard disk (or let
  // go by the person).
  int keepOld();
  // The old archive leaves the medium before the segment is complete.
  int giveWay();
  // The drive's folder failed with `errnum` (`place` when given): kArchiveWriteFailed.
  int failed(int errnum, const std::string& place = {});
  // The program folder's drive takes no more of the copy: kArchiveWriteFailed.
  int folderFull(int errnum);
  // The folder of the archive made below the drive's folder `drive` on the
  // program folder's drive, where it is not there yet.
  void makeFolder(const std::filesystem::path& drive) const;
  void dropPart();
  // Disk `disk`, now in the drive, loses its segment of this copy (when
  // `segment`) and gets back the old archive kept for it.
  void mend(int disk, bool segment);

  std::string archivePath_;
  DriveMedium drive_;
  AskForDisk askForDisk_;
  AskToDropOld askToDropOld_;
  bool folder_ = false;       // at the last look: the program folder's drive, one disk never changed
  bool folderDrive_ = false;  // at the last look: a drive named as a folder, with a medium
  uint64_t archiveSize_ = 0;
  std::filesystem::path final_;
  int disk_ = -1;      // the disk being written, or the last written
  bool open_ = false;  // disk_'s segment has begun and is not complete
  int fd_ = -1;
  uint64_t free_ = 0;          // what may be written beside the old archive
  uint64_t segmentSize_ = 0;   // bytes of the segment written so far
  bool oldArchive_ = false;    // the medium's old archive file is still there
  bool oldComesBack_ = false;  // the medium would take it back once it is gone
  KeptCopies kept_;            // the old archives of the disks, whole
  std::set<int> replaced_;     // disks whose old archive is no longer on them
  Segments written_;           // the segments on the media so far, by disk
  Failure failure_;
};

}  // namespace platform::zipctl
