#include "maintenance/core/WriteRefusal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errors/RunTimeError.h"

namespace maintenance {

namespace {

// The refusal of `path` to this process's user, as the system's runtime
// words it; empty when it may be written (or is not there).
std::string refusal(const std::filesystem::path& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT) return {};
  return platform::errors::mediumError(errno).description;
}

}  // namespace

std::string writeRefusal(const std::filesystem::path& file) {
  if (const std::string why = refusal(file); !why.empty())
    return "el archivo '" + file.string() + "' no admite escritura (" + why + ")";
  const std::filesystem::path folder = file.parent_path();
  if (const std::string why = refusal(folder); !why.empty())
    return "la carpeta '" + folder.string() + "' no admite escritura (" + why + ")";
  return {};
}

}  // namespace maintenance
