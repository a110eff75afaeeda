#pragma once
// A restore lands in a staging folder beside the program folder first; only
// when the whole extraction succeeded are its files moved into place, and
// that placing is all or nothing, so a failure leaves the current files as
// they were.
#include <filesystem>
#include <string>

namespace maintenance {

// The staging folder for a program folder (on the same file system, so that
// moving a file is renaming it).
std::filesystem::path stagingFolderFor(const std::filesystem::path& programFolder);

// Moves every file below `staged` to the same place below `programFolder`
// (existing names matched without regard to case), replacing what is there.
// A file replaced takes its database companions along (its "-journal",
// "-wal" and "-shm", unless the restore brings them itself): left beside the
// restored file, they would be applied to it at its first open. Every
// destination is checked before anything moves; the files replaced wait
// beside the program folder until all the restored ones are in, and go back
// in place when one cannot be moved. False with `error` (the path and the
// system's reason) when the files could not all be placed.
bool placeRestoredFiles(const std::filesystem::path& staged, const std::filesystem::path& programFolder,
                        std::string& error);

}  // namespace maintenance
