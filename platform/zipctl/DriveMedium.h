#pragma once
// The drive rule: what the drive of a Windows path resolves to, and whether
// it holds a medium, the one rule of which drives are folders and which are
// removable drives that may stand empty.
//
// A drive is the folder its link names (a: -> /media/usb0). Its folder is
// where removable disks are mounted when it is, or lies below, a mount
// point that /etc/fstab lists or that was seen with a file system mounted
// on it, or a folder under /media, /run/media or /mnt; so is the folder a
// path leads to below the drive's own (C:\USB, a stick mounted in drive C's
// folder), or through a link there (C:\stick -> /media/usb0). Such a drive holds a medium only while a file system is
// mounted there: with none, what went there would land on the hard disk under the empty mount point, hidden once the
// stick is back, so it holds no disk whatever else is set.
//
// A mount point seen holding a disk is remembered in the program folder
// (kMountMemoryFile, beside the drive typed last; MountMemory.h), so that it
// stays one for every later copy and restore, whatever the letters and the
// setting say then: after the first copy onto a stick, its empty mount
// point takes none, and the box says which line of the memory makes it so.
// A memory that cannot be read remembers nothing; one that cannot be
// written, or whose lock another run holds too long, remembers for the run
// alone.
//
// Any other drive is a folder of the hard disk, never a drive waiting for a
// disk, when it leads into the program folder's disk, the tree of the drive
// the program folder is named on (C: -> ~/drive_c for C:\TPV; T: ->
// ~/drive_c/TPV and A: -> ~/drive_c lead into it too, whatever the order of
// the letters; a letter that merely holds it, y: -> ~, does not make every
// folder under ~ the program folder's disk), or is named in the setting
// TW_FOLDER_DRIVES: its letters, with or without their colons, set apart by
// blanks, commas or semicolons ("A:", "A B", "A:,B:"). A path without a
// drive letter or share names a folder, not a drive.
//
// The rest are removable, and hold a medium while a file system is mounted
// on their folder (a stick on /media/usb0). A folder of the hard disk meant
// as the disk (a: -> /var/backups/tpv), or a folder on a stick (a: ->
// /srv/usb0/COPIAS), looks like an empty drive, so it is named in
// TW_FOLDER_DRIVES.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zipctl/MountMemory.h"

namespace platform::zipctl {

inline constexpr const char* kFolderDrivesVariable = "TW_FOLDER_DRIVES";
// The mount points seen holding a disk, in the program folder: one a line,
// blanks and backslashes escaped as in /etc/fstab.
inline constexpr const char* kMountMemoryFile = "MOUNTS.BCK";

// `windowsPath` resolved now; an empty path when it does not resolve.
std::filesystem::path resolveNow(const std::string& windowsPath);

// Where file systems are mounted now, and where the system is set up to
// mount them.
struct Mounts {
  std::vector<std::filesystem::path> mounted;  // mount points of /proc/self/mountinfo
  std::vector<std::filesystem::path> listed;   // mount points of /etc/fstab
  // The mount points of the lines of a mountinfo and an fstab file.
  static Mounts parse(std::string_view mountinfo, std::string_view fstab);
  // This process's.
  static Mounts ofSystem();
};

// One drive, looked at once for each disk of a copy.
class DriveMedium {
 public:
  // TW_FOLDER_DRIVES and the program folder's drive are read here, once;
  // the memory at each look, as far as the look needs.
  explicit DriveMedium(std::string windowsPath, std::function<Mounts()> mounts = &Mounts::ofSystem);

  struct Look {
    std::filesystem::path file;  // the path resolved; empty when it does not resolve
    bool medium = false;         // the drive holds a medium
    // The drive leads into the program folder's disk: the hard disk, which
    // no swap changes, so it is the one disk there is.
    bool programDisk = false;
    std::filesystem::path folder;  // the drive's folder, its link's target
    // A file system is mounted on the drive's folder itself (a stick on
    // /media/usb0), not merely on a folder above it.
    bool mounted = false;
    bool named = false;  // TW_FOLDER_DRIVES names the drive as a folder
  };
  // The path resolved now, and whether its drive holds a medium.
  Look look();

  // After a look that found no medium, what the box asking for the disk
  // adds: no disk in the drive, put it in; then, for whoever set the till
  // up, how a drive meant as a folder is named, or that this one cannot be
  // one (though TW_FOLDER_DRIVES names it, where it does); then the words of
  // TW_FOLDER_DRIVES that name no drive.
  std::string noMediumText() const;

 private:
  // A mount point seen holding a disk, kept here and in the memory file.
  void remember(const std::filesystem::path& point);

  std::string path_;
  std::string drive_;  // "A:", "\\host\share"; empty for a path on no drive of its own
  std::function<Mounts()> mounts_;
  bool named_ = false;                             // TW_FOLDER_DRIVES names the drive
  std::vector<std::string> strays_;                // the words of TW_FOLDER_DRIVES that name no drive
  std::filesystem::path programRoot_;              // the program folder's disk; empty: none but the whole computer
  MountMemory memory_;                             // kMountMemoryFile
  std::vector<std::filesystem::path> seen_;        // mount points seen holding a disk in this run
  std::filesystem::path folder_;                   // the folder with no disk at the last look
  bool whereDisksAreMounted_ = false;              // at the last look
  std::optional<MountMemory::Line> rememberedAt_;  // the memory's line that made it so, at the last look
};

}  // namespace platform::zipctl
