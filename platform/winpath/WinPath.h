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
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::winpath {

namespace fs = std::filesystem;

// The user's data folder of the suite: $XDG_DATA_HOME/tillwarden, else
// ~/.local/share/tillwarden. Settings without a location of their own live here.
fs::path userDataFolder();

// The dosdevices folder: $TW_DOSDEVICES, else dosdevices in the user's data folder.
inline constexpr const char* kDosDevicesVariable = "TW_DOSDEVICES";
fs::path dosDevicesFolder();

// The program folder (App.Path): $TW_PROGRAM_FOLDER when set, else the folder
// of the running executable. A point-of-sale folder can so live apart from
// the binaries.
inline constexpr const char* kProgramFolderVariable = "TW_PROGRAM_FOLDER";
fs::path programFolder();

// The folder of the file (program or shared library) that holds `address`,
// e.g. a function of the library asking: what lies beside a library's file.
fs::path moduleFolder(const void* address);

struct Resolved {
  std::optional<fs::path> path;  // set on success
  std::string error;             // a clear message otherwise
  // A DOS device (LPT1, COM1, ...) reached through its link: something to
  // open, never to create.
  bool device = false;
  // A name that Windows could not create (a control character, or one of
  // <>:"|?* inside a name): a bad file name rather than a missing one.
  bool badName = false;
  explicit operator bool() const { return path.has_value(); }
};

// Resolves a Windows path: "C:\PX\PXDatos.MDB", "\\host\share\file",
// "LPT1", "COM3:", "\\.\COM2", or a relative path (taken from `base`, the
// program folder when empty). Blanks, tabs, line ends and dots after a device
// name, and a colon with blanks before it, are dropped, as Windows drops them:
// "LPT1 ", "LPT1 :", "LPT1." and "LPT1" with a line feed are LPT1. A name that
// Windows could not create (see `badName`) is refused. "/" separates like "\";
// a path that starts with "/" is a Linux path already (command lines, file
// dialogs) and is taken as it is. A path rooted without a drive ("\PX") is
// on the drive of `base` (C: when no drive covers it). Each name loses its
// trailing dots and blanks, as on Windows ("C:\USB." is "C:\USB"); one of
// nothing but dots and blanks, other than "..", is the folder itself. "." and
// ".." are taken apart lexically, never above the drive or share. Each
// existing component is matched without regard to case; components that do
// not exist yet keep the given spelling, so the result can name a file to create. A drive, share or
// device resolves to the target of its link, which need not exist (a printer
// switched off, a pseudo-terminal not yet opened).
Resolved resolve(std::string_view windowsPath, const fs::path& base = {});

// Finds `name` (one component or a relative Windows path with backslashes)
// under `folder` without regard to case and as resolve reads names; the
// given spelling when absent.
fs::path inFolder(const fs::path& folder, std::string_view relativeWindowsPath);

// While one lives on a thread, the look-ups of names without regard to case
// made there (resolve, inFolder) list each folder at most once: an operation
// that looks up many names (a restore, a window's texts) holds one, so that
// a look-up costs the same in a folder of 10 files or 10 000. The exact
// spelling is still tried on the disk first; the listing answers only for a
// name not there in that spelling. A name the listing lacks is taken as the
// operation's own, about to be made in that spelling, so a later look-up of
// it in another case finds the same; a name that others make meanwhile in
// another case than the one looked up is not seen before the scope ends. A
// scope made while another lives on the thread is part of that one.
class ListingScope {
 public:
  ListingScope();
  ~ListingScope();
  ListingScope(const ListingScope&) = delete;
  ListingScope& operator=(const ListingScope&) = delete;

  struct Listings;

 private:
  std::unique_ptr<Listings> own_;  // none when part of an outer scope
};

// Case-insensitive comparison of names (full Unicode, "Ñ" equals "ñ"), as
// Windows compares them: each character in upper case.
bool sameName(std::string_view a, std::string_view b);
// The form two names share when sameName holds: a key for maps of names.
std::string foldName(std::string_view name);

// A Linux path in the Windows spelling the programs show and store
// (drive letter from the dosdevices map when one covers it, the longest
// covering one winning, backslashes); the Linux path as it is when none does.
std::string toWindows(const fs::path& path);

// The same, on drive C: whenever c: covers the path, whatever other drives
// cover it and however deep: how a Windows till names its own folder
// ("C:\TPV" while t: leads to it too).
std::string toWindowsOnDriveC(const fs::path& path);

}  // namespace platform::winpath
