#include "maintenance/core/TilePicture.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/winpath/WholeFile.h"
#include "platform/winpath/WinPath.h"

namespace fs = std::filesystem;

namespace maintenance {

namespace pe = platform::errors;

bool saveTilePicture(const fs::path& pictureFolder, const std::string& code, std::string_view bmp,
                     pe::RunTimeError& error) {
  std::error_code missing;
  if (!fs::is_directory(pictureFolder, missing)) {
    error = pe::runTimeError(pe::kPathNotFound);
    return false;
  }
  const fs::path file = platform::winpath::inFolder(pictureFolder, code + ".BMP");
  // The new picture takes the old one's place by a rename, which a file's
  // mode does not stop: a picture the user may not write stays as it is.
  const bool readOnly = fs::exists(file, missing) && faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0;
  std::string reason;
  if (readOnly || !platform::winpath::replaceFile(file, bmp, reason)) {
    error = pe::runTimeError(pe::kPathFileAccess);
    return false;
  }
  return true;
}

}  // namespace maintenance
