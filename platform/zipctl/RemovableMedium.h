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
// a copy of it goes to the hard disk (a private temp folder), and it counts
// only when it is whole; when the hard disk cannot hold a whole copy, or the
// medium could not take the old archive back once it is gone (another user
// wrote it into the blocks reserved for root), the person is asked whether
// the old archive may go without a copy. A medium that is full before the
// segment's planned end (ENOSPC, EDQUOT, EFBIG) ends the segment at what it
// took.
// A drive that still holds a segment of this archive when the next disk is
// asked for was not changed: the disk is asked for again, so a forgotten swap
// never writes one disk of the copy over another.
//
// A copy that fails or is given up half-way (a disk prompt cancelled, a
// later disk failing) leaves the medium in the drive without a segment of
// the unfinished set, and with the old archive that its segment replaced:
// the copy on the hard disk goes back, only whole, from the moment the old
// archive gave way until the next disk is in the drive. Media already taken
// out of the drive keep their segments.
//
// The size of a volume is the setting TW_VOLUME_SIZE (bytes), else what this
// user may write on the medium (less the blocks a file of that size takes
// for its block map), counting the archive file it replaces.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/zipctl/SplitLayout.h"
#include "platform/zipctl/StagingFolder.h"

namespace platform::zipctl {

inline constexpr const char* kVolumeSizeVariable = "TW_VOLUME_SIZE";

// `path` in Windows form, resolved now; an empty path when it does not resolve.
std::filesystem::path resolveNow(const std::string& windowsPath);

class RemovableMedium : public VolumeSink {
 public:
  // Asked before every disk after the first (numbered from 1); false cancels.
  using AskForDisk = std::function<bool(int disk)>;
  // Asked when the old archive must give way and no copy of it can be kept
  // to put it back whole: true lets it go all the same, false cancels.
  using AskToDropOld = std::function<bool()>;

  RemovableMedium(std::string archivePath, AskForDisk askForDisk, AskToDropOld askToDropOld);
  ~RemovableMedium() override;

  int begin(int disk, uint64_t& capacity) override;
  int write(const char* data, size_t size, size_t& taken) override;
  int cut(uint64_t size) override;
  int finish(bool last) override;
  void discard() override;

  // The name of a segment while it is written, beside its final name.
  static std::filesystem::path partName(const std::filesystem::path& final);

 private:
  using Segments = std::vector<std::pair<dev_t, ino_t>>;
  // The segment of this copy that the archive file at `final_` is, if any.
  Segments::const_iterator writtenSegment() const;
  // The old archive, about to be replaced, copied to the hard disk (or let
  // go by the person).
  int keepOld();
  // The old archive leaves the medium before the segment is complete.
  int giveWay();
  std::filesystem::path keptCopy() const;
  void dropKept();
  void dropPart();
  // The medium now in the drive loses the segment it holds, and gets back
  // the old archive kept for it.
  void mendDrive();

  std::string archivePath_;
  AskForDisk askForDisk_;
  AskToDropOld askToDropOld_;
  std::filesystem::path final_;
  int disk_ = -1;      // the disk being written, or the last written
  bool open_ = false;  // disk_'s segment has begun and is not complete
  int fd_ = -1;
  uint64_t free_ = 0;          // what may be written beside the old archive
  uint64_t segmentSize_ = 0;   // bytes of the segment written so far
  bool oldArchive_ = false;    // the medium's old archive file is still there
  bool oldComesBack_ = false;  // the medium would take it back once it is gone
  StagingFolder keeping_;      // the old archive of disk keptFor_
  int keptFor_ = -1;           // -1: none kept
  Segments written_;           // the segments on the media so far
};

}  // namespace platform::zipctl
