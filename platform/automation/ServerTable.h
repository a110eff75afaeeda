#pragma once
// The server table: which shared library serves a ProgID, as COM's
// InprocServer32 entries say it on Windows. It is a folder with one small
// file per ProgID, named after it; the file holds the library's file name,
// relative to the folder that holds the table (the folder of the binaries)
// or absolute. The build writes an entry for each class library
// (`tw_automation_server` in CMake).
//
// The table folder is $TW_AUTOMATION_SERVERS, else "automation-servers"
// beside the running program.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::automation {

inline constexpr const char* kServerTableVariable = "TW_AUTOMATION_SERVERS";
inline constexpr const char* kServerTableFolder = "automation-servers";

std::filesystem::path serverTableFolder();

// The library file of a ProgID, or nothing with the reason in `error`.
std::optional<std::filesystem::path> serverLibrary(std::string_view progId, std::string& error);

// Loads the library of a ProgID (once per process, never unloaded); its
// static registrations run as it loads. False with the reason in `error`.
bool loadServer(std::string_view progId, std::string& error);

}  // namespace platform::automation
