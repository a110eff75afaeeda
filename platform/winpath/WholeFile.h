#pragma once
// Whole files: reading one at once, and writing one so that nobody ever sees
// half of it (the bytes go to a temp file beside it, which then takes its
// place; a link is followed, so the file it points to is replaced and the
// link stays). A file told written is on its device: its bytes are synced,
// and then the folder that names it, so that neither a power cut nor a stick
// pulled out at once finds the old file or an empty one in its place.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::winpath {

// True with the file's bytes; false with the reason in `error`.
bool readWholeFile(const std::filesystem::path& file, std::string& bytes, std::string& error);

// True when `file` holds `bytes`; false with the reason in `error` otherwise,
// the old file unchanged. The file keeps its permissions (new ones: 0644).
bool replaceFile(const std::filesystem::path& file, std::string_view bytes, std::string& error);

// Syncs `folder` to its device: the names made, renamed or removed in it
// stay. False with errno set when the device reports a failure; a file
// system that has no folder to sync (EINVAL) has nothing to lose.
bool syncFolder(const std::filesystem::path& folder);

// Syncs the bytes of `file`, then the folder that names it; false with
// errno set otherwise.
bool syncFileAndFolder(const std::filesystem::path& file);

// Renames `from` to `to` and syncs the folder of `to` (and of `from`, when
// another): true once the new name is on the device; false with errno set.
bool renameSynced(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform::winpath
