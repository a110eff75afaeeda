#pragma once
// The program folder of the maintenance tools, in both forms: where it is on
// Linux, and its Windows spelling ("C:\TPV") from the dosdevices drive that
// holds it, as Wine names a Unix path; on drive C: whenever c: leads to it,
// whatever other letters lead there too (t: -> C:\TPV). The backup entries and the restore
// pattern are built from the Windows form, so a folder that no drive
// holds cannot be backed up or restored.
#include <filesystem>
#include <optional>
#include <string>

namespace maintenance {

struct ProgramFolder {
  std::filesystem::path path;  // Linux
  std::string windows;         // "C:\TPV", no trailing backslash; "C:" for a drive's root
};

// The program folder, or nothing with `error` saying why.
std::optional<ProgramFolder> findProgramFolder(std::string& error);

}  // namespace maintenance
