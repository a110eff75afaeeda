#pragma once
// Whole files: reading one at once, and writing one so that nobody ever sees
// half of it (the bytes go to a temp file beside it, which then takes its
// place; a link is followed, so the file it points to is replaced and the
// link stays).
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::winpath {

// True with the file's bytes; false with the reason in `error`.
bool readWholeFile(const std::filesystem::path& file, std::string& bytes, std::string& error);

// True when `file` holds `bytes`; false with the reason in `error` otherwise,
// the old file unchanged. The file keeps its permissions (new ones: 0644).
bool replaceFile(const std::filesystem::path& file, std::string_view bytes, std::string& error);

}  // namespace platform::winpath
