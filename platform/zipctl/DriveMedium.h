#pragma once
// Whether a removable drive holds a medium. A drive is the folder its link
// names (a: -> /media/usb0), and a medium is in it when a file system is
// mounted there: a mount point with nothing mounted on it is a drive with
// no disk, not a folder to write to, for what went there would land on the
// system disk. A drive meant as a plain folder (a folder of the hard disk
// or of a share, used as the disk) is named in the setting
// TW_FOLDER_DRIVES: its letters with their colons, e.g. "A:" or "A: B:".
// A path without a drive letter or share names a folder, not a drive.
#include <string>

namespace platform::zipctl {

inline constexpr const char* kFolderDrivesVariable = "TW_FOLDER_DRIVES";

// Whether the drive of `windowsPath` (A: for "A:\COPIA.ZIP") holds a medium.
bool hasMedium(const std::string& windowsPath);

}  // namespace platform::zipctl
