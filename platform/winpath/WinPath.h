#pragma once
// Windows paths on Linux.
//
// Drive letters and DOS devices follow the Wine convention: a `dosdevices`
// folder whose entries are links, `c:` -> a folder, `a:` -> the removable
// disk's mount point, `com1` -> a serial device or pseudo-terminal, `lpt1` ->
// a printer device or a file, `unc/host/share` for \\host\share. A name
// without a link is an error, never a guess.
//
// File and folder names compare without regard to case: resolving walks the
// path and picks the existing entry whose name matches, whatever its case.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::winpath {

namespace fs = std::filesystem;

// The dosdevices folder: $TW_DOSDEVICES, else ~/.local/share/tillwarden/dosdevices.
inline constexpr const char* kDosDevicesVariable = "TW_DOSDEVICES";
fs::path dosDevicesFolder();

// The program folder (App.Path): $TW_PROGRAM_FOLDER when set, else the folder
// of the running executable. A point-of-sale folder can so live apart from
// the binaries.
inline constexpr const char* kProgramFolderVariable = "TW_PROGRAM_FOLDER";
fs::path programFolder();

struct Resolved {
  std::optional<fs::path> path;  // set on success
  std::string error;             // a clear message otherwise
  explicit operator bool() const { return path.has_value(); }
};

// Resolves a Windows path: "C:\PX\PXDatos.MDB", "\\host\share\file",
// "LPT1", "COM3:", "\\.\COM2", or a relative path (taken from `base`, the
// program folder when empty). Each existing component is matched without
// regard to case; components that do not exist yet keep the given spelling,
// so the result can name a file to create.
Resolved resolve(std::string_view windowsPath, const fs::path& base = {});

// Finds `name` (one component or a relative Windows path with backslashes)
// under `folder` without regard to case; the given spelling when absent.
fs::path inFolder(const fs::path& folder, std::string_view relativeWindowsPath);

// Case-insensitive comparison of names (full Unicode, "Ñ" equals "ñ").
bool sameName(std::string_view a, std::string_view b);

// A Linux path in the Windows spelling the programs show and store
// (drive letter from the dosdevices map when one covers it, backslashes).
std::string toWindows(const fs::path& path);

}  // namespace platform::winpath
