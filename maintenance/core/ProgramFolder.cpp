#include "maintenance/core/ProgramFolder.h"

#include "platform/winpath/WinPath.h"

namespace maintenance {

std::optional<ProgramFolder> findProgramFolder(std::string& error) {
  const std::filesystem::path path = platform::winpath::programFolder();
  // On drive C: whenever c: leads to it, as a Windows till names it: RESTORE
  // puts the files back below C:\.
  std::string windows = platform::winpath::toWindowsOnDriveC(path);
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
