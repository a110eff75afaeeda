#include "maintenance/core/ProgramFolder.h"

#include "platform/winpath/WinPath.h"

namespace maintenance {

namespace {

namespace fs = std::filesystem;

// The folder on drive C: ("C:\TPV") when c: leads to it, as a Windows till
// names it wherever other letters lead too: RESTORE puts the files back
// below C:\. Empty when c: does not lead to it.
std::string onDriveC(const fs::path& folder) {
  const auto drive = platform::winpath::resolve("C:");
  if (!drive) return {};
  std::error_code error;
  const fs::path below =
      fs::weakly_canonical(folder, error).lexically_relative(fs::weakly_canonical(*drive.path, error));
  if (error || below.empty() || *below.begin() == "..") return {};
  std::string windows = "C:";
  for (const auto& part : below)
    if (!part.empty() && part != ".") windows += "\\" + part.string();
  return windows;
}

}  // namespace

std::optional<ProgramFolder> findProgramFolder(std::string& error) {
  const std::filesystem::path path = platform::winpath::programFolder();
  std::string windows = onDriveC(path);
  if (windows.empty()) windows = platform::winpath::toWindows(path);
  if (windows.size() < 2 || windows[1] != ':') {
    error = "La carpeta del programa (" + path.string() +
            ") no está en ninguna unidad: enlace una unidad a ella o a "
            "una carpeta que la contenga en " +
            platform::winpath::dosDevicesFolder().string();
    return std::nullopt;
  }
  while (windows.ends_with('\\')) windows.pop_back();
  return ProgramFolder{path, windows};
}

}  // namespace maintenance
