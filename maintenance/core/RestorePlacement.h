#pragma once
// A restore lands in a staging folder beside the program folder first; only
// when the whole extraction succeeded are its files moved into place, so a
// failure half-way leaves the current files as they were.
#include <filesystem>
#include <string>

namespace maintenance {

// The staging folder for a program folder (on the same file system, so that
// moving a file is renaming it).
std::filesystem::path stagingFolderFor(const std::filesystem::path& programFolder);

// Moves every file below `staged` to the same place below `programFolder`
// (existing names matched without regard to case), replacing what is there.
// False with `error` when a file cannot be moved.
bool placeRestoredFiles(const std::filesystem::path& staged, const std::filesystem::path& programFolder,
                        std::string& error);

}  // namespace maintenance
