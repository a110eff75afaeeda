#pragma once
// Private-profile (INI) files with the Windows semantics: section and key
// names without regard to case, the first of duplicate sections and keys
// wins, lines starting with ';' are comments, names and values are trimmed
// of blanks, one pair of surrounding quotes is removed from a value, and a
// missing file, section or key gives the default. The files are
// Windows-1252 on disk (a file that starts with the UTF-8 or UTF-16 byte
// order mark is read, and written back, in that form); the functions speak
// UTF-8. The file's own name is matched without regard to case when the
// given spelling does not exist.
#include <filesystem>
#include <string>
#include <string_view>

namespace platform::profile {

// GetPrivateProfileString: at most bufferSize - 1 characters come back; a
// default comes back without its trailing blanks.
std::string getString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                      std::string_view defaultValue, size_t bufferSize = 255);

// GetPrivateProfileInt: leading decimal digits of the value (a leading '-'
// allowed, wrapping at 32 bits as Windows does); the default when missing or
// empty, 0 when the value does not start with a number.
int getInt(const std::filesystem::path& file, std::string_view section, std::string_view key, int defaultValue);

// WritePrivateProfileString: creates the file and the section when missing,
// replaces the first occurrence of the key (its name keeps its spelling),
// adds a missing key after the section's last line, keeps every other line as
// it was. False when the file cannot be read or written; it is then unchanged.
bool writeString(const std::filesystem::path& file, std::string_view section, std::string_view key,
                 std::string_view value);

}  // namespace platform::profile
