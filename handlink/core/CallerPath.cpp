/*
 * Converts the name from Windows-1252 to UTF-8 before the drive map resolves it; a null or empty
 * name gives nothing without a debug line, a name that fails to resolve leaves one.
 */
#include "handlink/core/CallerPath.h"

#include <string>

#include "platform/codepage/Cp1252.h"
#include "platform/debugout/DebugOut.h"
#include "platform/winpath/WinPath.h"

namespace handlink {

std::optional<std::filesystem::path> ApCallerPath(const char* windowsName) {
  if (!windowsName || !*windowsName) return std::nullopt;
  const std::string name = platform::cp1252::toUtf8(windowsName);
  const platform::winpath::Resolved resolved = platform::winpath::resolve(name);
  if (!resolved) {
    platform::debugout::write("HandLink: " + name + ": " + resolved.error);
    return std::nullopt;
  }
  return resolved.path;
}

}  // namespace handlink
