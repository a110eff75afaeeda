#pragma once
// Whether a drive holds a medium: the one rule of which drives are folders
// and which are removable drives that may stand empty.
//
// A drive is the folder its link names (a: -> /media/usb0). It is a folder
// of the hard disk, never a drive waiting for a disk, when it holds the
// program folder (C: -> ~/drive_c for C:\TPV) or is named in the setting
// TW_FOLDER_DRIVES: its letters, with or without their colons, set apart
// by blanks, commas or semicolons ("A:", "A B", "A:,B:"). A path without a
// drive letter or share names a folder, not a drive.
//
// Any other drive is removable, and it holds a medium while a file system
// is mounted on its folder (a stick on /media/usb0). With nothing mounted
// there the folder is a plain one of the hard disk, or is not there at all:
// the drive holds no disk, as a floppy drive left empty, for what went
// there would land on the hard disk in the medium's place. A folder of the
// hard disk meant as the disk (a: -> /var/backups/tpv), or a folder on a
// stick (a: -> /media/usb0/COPIAS), looks the same, so it is named in
// TW_FOLDER_DRIVES.
#include <filesystem>
#include <string>

namespace platform::zipctl {

inline constexpr const char* kFolderDrivesVariable = "TW_FOLDER_DRIVES";

// Whether the drive of `windowsPath` (A: for "A:\COPIA.ZIP") holds a medium.
bool hasMedium(const std::string& windowsPath);

// Whether the drive of `windowsPath` holds the program folder: the hard
// disk, which no swap of a medium or of a link changes, so it is the one
// disk there is. (A drive named in TW_FOLDER_DRIVES may lead to a folder on
// a stick, or have its link swapped: its disk may change.)
bool holdsTheProgramFolder(const std::string& windowsPath);

// The folder the link of the drive of `windowsPath` names (~/drive_c for
// "C:\COPIAS\COPIA.ZIP"); empty when it names none.
std::filesystem::path driveFolder(const std::string& windowsPath);

// What a box asking for a disk adds when the drive of `windowsPath` holds
// none: the folder with nothing mounted on it, and how a drive meant as a
// folder is set up; then the words of TW_FOLDER_DRIVES that name no drive.
std::string noMediumText(const std::string& windowsPath);

}  // namespace platform::zipctl
