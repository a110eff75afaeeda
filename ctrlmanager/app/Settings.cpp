/*
 * Reads one registry value as text, so that a number and a string come back in the same form.
 */
#include "ctrlmanager/app/Settings.h"

#include "platform/registry/Registry.h"

namespace ctrlmanager {

std::string securitySeedSetting() {
  platform::registry::Value value;
  if (platform::registry::queryValue(kSettingsKey, "SecuritySeed", value) != platform::registry::kSuccess) return {};
  if (value.type == platform::registry::Type::DWord) return std::to_string(value.dword);
  // A value of another type counts as absent.
  return value.type == platform::registry::Type::String ? value.text : std::string();
}

}  // namespace ctrlmanager
