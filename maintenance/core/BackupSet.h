#pragma once
// The backup set: every point-of-sale database whose name starts with PX,
// and the group and dish button pictures, as the item list of the zip
// control and as the pattern that selects them again on restore.
#include <filesystem>
#include <string>

namespace maintenance {

// "<folder>\PX*.MDB" "<folder>\IMGGRU\*.*" "<folder>\IMGPLA\*.*", for a
// program folder in Windows form.
std::string backupItemList(const std::string& windowsFolder);

// The same three patterns under the folder's stored path: without its
// first three characters (drive, colon, backslash).
std::string restoreSpecification(const std::string& windowsFolder);

// Where BACKUP keeps the old copies it takes off the disks until the new
// one is whole there: beside the program folder, on the hard disk, which
// outlives a kill or a power cut (a temp folder may not).
std::filesystem::path oldCopiesFolderFor(const std::filesystem::path& programFolder);

// The root of the folder's drive ("C:\").
std::string driveRoot(const std::string& windowsFolder);

}  // namespace maintenance
