#pragma once
// UNIDAD.BCK: the drive the user typed last, shared by BACKUP and RESTORE.
// Its first line is read as one delimited field: leading blanks skipped, a
// field in double quotes loses them, a comma or the line's end ends it.
#include <filesystem>
#include <string>

namespace maintenance {

inline constexpr const char* kDriveMemoryFile = "UNIDAD.BCK";

// The first field of the text of a drive memory file.
std::string firstField(const std::string& text);

// The remembered drive; empty when the file is missing or empty.
std::string readDrive(const std::filesystem::path& programFolder);

// The file as one line holding `drive`, ended by CR LF; false with `error`,
// the file named and why it could not be written, as a box says it.
bool writeDrive(const std::filesystem::path& programFolder, const std::string& drive, std::string& error);

}  // namespace maintenance
