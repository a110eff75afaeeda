#pragma once
// The unzip control: extracts the entries of a zip archive that match a
// file pattern (the item-list form of ItemList.h, matched against the
// whole stored name) under a destination folder, each at its stored folder
// path below it. Set the properties, then write the action; the write runs
// the whole extraction and leaves an ArchiveResult in Result.
//
// On the drive that holds the program folder (DriveMedium.h), the one
// disk there is, the archive is the file there: a folder without it, or a
// file there that is no archive, fails at once, and WhyFailed() says which.
// A file is read only from a medium in the drive (DriveMedium.h): with none,
// what lies under the drive's empty mount point is the hard disk's, so the
// disk is asked for, saying why. A split archive on a removable drive is
// read from its media: when the medium at the drive does not hold the end
// of the archive, the disk prompt asks for the last disk, saying why; then for each other disk, in order,
// and again for a disk already read (known by its bytes, ContentPrint.h).
// Its segments are joined in a staging folder in the temp folder and read
// from there; a write the temp folder refuses fails the action with
// kTempWriteFailed, not with an error of the archive.
//
// No entry is written outside the destination: when any selected entry has
// an absolute name, a drive, a ".." component or is a link, the action
// fails with kUnsafeEntry before anything is written. Each file is written
// beside its final name and takes that name once it is complete and its
// checksum holds.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/errors/RunTimeError.h"
#include "platform/zipctl/ArchiveControl.h"

namespace platform::zipctl {

class DriveMedium;

class ArchiveReader : public ArchiveControl {
 public:
  static constexpr int16_t kActionExtract = 8;

  enum Id : int32_t {
    kIdArchivePath = 1,
    kIdFileSpec = 2,
    kIdDestination = 4,
    kIdOverwriteFlag = 10,
    kIdQuietFlag = 14,
    kIdResult = 24,
    kIdAction = 34,
    kIdMajorStatusFlag = 50,
    kIdMinorStatusFlag = 51,
  };

  const std::string& ArchivePath() const { return archivePath_; }
  void setArchivePath(const std::string& path) { archivePath_ = path; }
  const std::string& FileSpec() const { return fileSpec_; }
  void setFileSpec(const std::string& spec) { fileSpec_ = spec; }
  const std::string& Destination() const { return destination_; }
  void setDestination(const std::string& folder) { destination_ = folder; }
  // True: existing files are replaced; False: they are kept and their entries skipped.
  bool OverwriteFlag() const { return overwrite_; }
  void setOverwriteFlag(bool on) { overwrite_ = on; }
  // True: the control asks nothing; an archive on several disks then fails.
  bool QuietFlag() const { return quiet_; }
  void setQuietFlag(bool on) { quiet_ = on; }
  using ArchiveControl::Action;
  void setAction(int16_t action);
  // After kTempWriteFailed: the temp folder and why it took no more,
  // as the run-time error of the failed write (61 when it is full).
  const std::filesystem::path& TempFolder() const { return tempFolder_; }
  const errors::RunTimeError& TempFolderError() const { return tempFolderError_; }

 private:
  int run();
  // The temp folder `folder` took no more: kTempWriteFailed, and why.
  int tempFolderFailed(const std::filesystem::path& folder, int errnum);
  // The box asking for a disk; `why`, when given, after the handler's text.
  bool askForDisk(int32_t kind, int32_t disk, int32_t disks, const std::string& why = {});
  // No archive, or not its last disk, at `file`: the result, and why in
  // WhyFailed(). `oneDisk`: the drive holds one disk only, so the file is no
  // other disk of a set.
  int noLastDisk(const std::filesystem::path& file, bool oneDisk);
  // `path` could not be written (errno `errnum`): kExtractWriteFailed, and
  // why in WhyFailed().
  int cannotWrite(const std::filesystem::path& path, int errnum);
  // No medium in `drive`: the result, and why in WhyFailed().
  int noMedium(const DriveMedium& drive);
  // The archive read from `file`, or gathered from `disks` disks, does not
  // hold together: kArchiveCorrupt, and why in WhyFailed().
  int damaged(const std::filesystem::path& file, int disks);

  std::string archivePath_;
  std::string fileSpec_;
  std::string destination_;
  bool overwrite_ = false;
  bool quiet_ = false;
  std::filesystem::path tempFolder_;
  errors::RunTimeError tempFolderError_;
};

// Whether an entry name stays below the folder it is extracted into.
bool isSafeEntryName(const std::string& name);

}  // namespace platform::zipctl
