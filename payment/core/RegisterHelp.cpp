/*
 * Reads and writes 32-bit and string settings in the registry under a base path. Opening a key
 * only remembers its full path in open_; no handle is kept, so each read, write or value deletion
 * hands that path to the registry again. With nothing open, reads give the default and writes give
 * false without reaching the registry. DeleteKey works from the base path alone and needs no open
 * key.
 */
#include "payment/core/RegisterHelp.h"

#include "platform/registry/Registry.h"

namespace lumo {

namespace registry = platform::registry;

std::string RegisterHelp::pathOf(const std::string& relative) const {
  return relative.empty() ? base_ : base_ + "\\" + relative;
}

bool RegisterHelp::OpenKey(const std::string& PathRelatiu) {
  if (open_) return false;
  const std::string path = pathOf(PathRelatiu);
  // Windows opens the key with the right to set values: a settings file we
  // cannot write refuses the open, and the library works with its defaults.
  if (registry::createKey(path) != registry::kSuccess) return false;
  // The full path is kept, so a later SetNewPath changes where the next open goes, not the key
  // already open.
  open_ = path;
  return true;
}

bool RegisterHelp::OpenExistingKey(const std::string& PathRelatiu) {
  if (open_) return false;
  const std::string path = pathOf(PathRelatiu);
  if (!registry::keyExists(path)) return false;
  open_ = path;
  return true;
}

bool RegisterHelp::DeleteKey(const std::string& PathRelatiu) {
  return registry::deleteKey(pathOf(PathRelatiu)) == registry::kSuccess;
}

std::int32_t RegisterHelp::ReadValueDW(const std::string& ValueName, std::int32_t Default) {
  if (!open_) return Default;
  registry::Value value;
  if (registry::queryValue(*open_, ValueName, value) != registry::kSuccess) return Default;
  const auto bytes = value.raw();
  if (bytes.size() > 4) return Default;
  std::uint32_t result = 0;
  // Bytes 2C 01 give 0x2C | 0x01 << 8 = 300, and a value of no bytes gives 0, not Default. Four
  // bytes FF come back as -1 through the cast.
  for (std::size_t i = 0; i < bytes.size(); ++i) result |= std::uint32_t(bytes[i]) << (8 * i);
  return static_cast<std::int32_t>(result);
}

bool RegisterHelp::WriteValueDW(const std::string& ValueName, std::int32_t Value) {
  if (!open_) return false;
  registry::Value value;
  value.type = registry::Type::DWord;
  value.dword = static_cast<std::uint32_t>(Value);
  return registry::setValue(*open_, ValueName, value) == registry::kSuccess;
}

std::string RegisterHelp::ReadValueSTR(const std::string& ValueName, const std::string& Default) {
  if (!open_) return Default;
  registry::Value value;
  if (registry::queryValue(*open_, ValueName, value) != registry::kSuccess) return Default;
  if (value.type != registry::Type::String) return Default;
  // Without a NUL, find gives npos and substr keeps the whole text.
  return value.text.substr(0, value.text.find('\0'));
}

bool RegisterHelp::WriteValueSTR(const std::string& ValueName, const std::string& Text) {
  if (!open_) return false;
  registry::Value value;
  value.type = registry::Type::String;
  value.text = Text;
  return registry::setValue(*open_, ValueName, value) == registry::kSuccess;
}

bool RegisterHelp::DeleteValue(const std::string& ValueName) {
  return open_ && registry::deleteValue(*open_, ValueName) == registry::kSuccess;
}

}  // namespace lumo
