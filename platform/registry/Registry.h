#pragma once
// HKEY_LOCAL_MACHINE as a settings file. Every access reads and writes the
// file at once (under a file lock), so a value written by one process is seen
// by the next read of any other. Key and value names compare without regard
// to case and keep the case they were created with.
//
// Status codes are the Win32 ones the callers act on.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::registry {

// The settings file: $TW_REGISTRY_FILE, else registry.ini in the user's data
// folder (platform/winpath). A text file, one "[key path]" line per key and
// one line per value below it: "name"="text", "name"=dword:0000002d,
// "name"=hex:01,00; "@" names the default value.
inline constexpr const char* kFileVariable = "TW_REGISTRY_FILE";
std::filesystem::path settingsFile();

inline constexpr long kSuccess = 0;
inline constexpr long kFileNotFound = 2;       // ERROR_FILE_NOT_FOUND: missing key or value
inline constexpr long kAccessDenied = 5;       // the settings file cannot be written
inline constexpr long kInvalidParameter = 87;  // a key name with a line break
inline constexpr long kMoreData = 234;         // ERROR_MORE_DATA
inline constexpr long kBadDb = 1009;           // ERROR_BADDB: the settings file cannot be read as one;
                                               // it is left as it is and nothing is written

enum class Type { String, DWord, Binary };  // REG_SZ, REG_DWORD, REG_BINARY

struct Value {
  Type type = Type::String;
  std::string text;            // String (UTF-8)
  uint32_t dword = 0;          // DWord
  std::vector<uint8_t> bytes;  // Binary
  // The raw bytes as Windows stores them: text in Windows-1252 with its
  // terminating NUL, a DWORD as four little-endian bytes.
  std::vector<uint8_t> raw() const;
};

// Keys are paths below HKEY_LOCAL_MACHINE with backslashes: "SOFTWARE\Tillwarden\TWLumo";
// empty components are dropped, "" is HKEY_LOCAL_MACHINE itself. setValue
// creates the key (and its parents) when missing. The empty value name is the
// key's default value.
bool keyExists(std::string_view key);
long createKey(std::string_view key);  // creates missing parents too
long deleteKey(std::string_view key);  // with its values and subkeys
long queryValue(std::string_view key, std::string_view name, Value& out);
long setValue(std::string_view key, std::string_view name, const Value& value);
long deleteValue(std::string_view key, std::string_view name);

// Convenience for the common read: the text of a string value, or nothing.
std::optional<std::string> readString(std::string_view key, std::string_view name);

}  // namespace platform::registry
