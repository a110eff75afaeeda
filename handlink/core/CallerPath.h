#pragma once
// File names the point-of-sale program hands over: Windows paths in its
// code page (Windows-1252), resolved through the drive map.
#include <filesystem>
#include <optional>

namespace handlink {

// The Linux path of a caller's file name; nothing (and a line to the debug
// sink) when the name cannot be resolved.
std::optional<std::filesystem::path> ApCallerPath(const char* windowsName);

}  // namespace handlink
