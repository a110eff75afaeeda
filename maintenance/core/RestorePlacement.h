#pragma once
// A restore lands in a staging folder beside the program folder first; only
// when the whole extraction succeeded are its files moved into place, and
// that placing is all or nothing, across a failure, a kill or a power cut:
// the restored files are synced and a journal of the moves is written
// beside the program folder before the first one, and the next start of a
// maintenance program finishes or undoes a placing that the journal shows
// cut short.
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
// in place when one cannot be moved. True once every restored file and the
// folders that name it are synced to the disk; false with `error` (the path
// and the system's reason) when the files could not all be placed.
bool placeRestoredFiles(const std::filesystem::path& staged, const std::filesystem::path& programFolder,
                        std::string& error);

// What every maintenance program does before it reads the program folder: a
// placing that a kill or a power cut left in its journal is finished when
// every restored file is whole, else undone, so that the folder holds all
// the restored files or all the current ones. True when there was none or
// it is settled; false with `error` (the path and the system's reason, the
// journal kept for the next start) when it could not be.
bool settleInterruptedRestore(const std::filesystem::path& programFolder, std::string& error);

}  // namespace maintenance
