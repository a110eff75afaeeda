#pragma once
// The segments of a spanned archive on a removable drive. Every segment is
// the archive's file (A:\COPIA.ZIP) on the medium mounted at the drive when
// the segment is written; the drive is resolved anew for every segment, so
// swapping the medium behind the drive's link is changing the disk.
//
// A segment is written beside its final name and takes that name only when
// it is complete, so a failure never leaves a half-written archive file on a
// medium (and the old archive there stays until the new one replaces it).
// A drive that still holds a segment of this archive when the next disk is
// asked for was not changed: the disk is asked for again, so a forgotten swap
// never writes one disk of the copy over another.
//
// The size of a volume is the setting TW_VOLUME_SIZE (bytes), else what the
// medium has free (counting the archive file it replaces).
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/zipctl/SplitLayout.h"

namespace platform::zipctl {

inline constexpr const char* kVolumeSizeVariable = "TW_VOLUME_SIZE";

// The size of a volume on the medium holding `folder`, and the archive file it replaces.
uint64_t volumeCapacity(const std::filesystem::path& folder, const std::filesystem::path& replaced);

// `path` in Windows form, resolved now; an empty path when it does not resolve.
std::filesystem::path resolveNow(const std::string& windowsPath);

class RemovableMedium : public VolumeSink {
 public:
  // Asked before every disk after the first (numbered from 1); false cancels.
  using AskForDisk = std::function<bool(int disk)>;

  RemovableMedium(std::string archivePath, AskForDisk askForDisk);
  ~RemovableMedium() override;

  int begin(int disk, uint64_t& capacity) override;
  int write(const char* data, size_t size) override;
  int finish() override;
  void discard() override;

  // The name of a segment while it is written, beside its final name.
  static std::filesystem::path partName(const std::filesystem::path& final);

 private:
  std::string archivePath_;
  AskForDisk askForDisk_;
  // True when the archive file at `final_` is a segment written by this copy.
  bool holdsWrittenSegment() const;

  std::filesystem::path final_;
  int fd_ = -1;
  std::vector<std::pair<dev_t, ino_t>> written_;  // the segments on the media so far
};

}  // namespace platform::zipctl
