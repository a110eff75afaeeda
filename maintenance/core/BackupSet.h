#pragma once
// The backup set: every point-of-sale database whose name starts with PX,
// and the group and dish button pictures, as the item list of the zip
// control and as the pattern that selects them again on restore.
#include <string>

namespace maintenance {

// "<folder>\PX*.MDB" "<folder>\IMGGRU\*.*" "<folder>\IMGPLA\*.*", for a
// program folder in Windows form.
std::string backupItemList(const std::string& windowsFolder);

// The same three patterns under the folder's stored path: without its
// first three characters (drive, colon, backslash).
std::string restoreSpecification(const std::string& windowsFolder);

// The root of the folder's drive ("C:\").
std::string driveRoot(const std::string& windowsFolder);

}  // namespace maintenance
