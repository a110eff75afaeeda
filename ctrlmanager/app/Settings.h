#pragma once
// The manager's settings: the connection box's defaults and the operator's
// seed, kept under SOFTWARE\Tillwarden\Torvane in the machine settings.
#include <string>

namespace ctrlmanager {

inline constexpr const char* kSettingsKey = "SOFTWARE\\Tillwarden\\Torvane";
inline constexpr const char* kDefaultHostName = "TILLWARDEN";
inline constexpr const char* kDefaultAddress = "192.168.1.100";

// The value SecuritySeed (text or DWORD); empty when there is none: no
// seed is built into the program.
std::string securitySeedSetting();

}  // namespace ctrlmanager
