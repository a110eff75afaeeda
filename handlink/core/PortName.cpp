#include "handlink/core/PortName.h"

#include "platform/winpath/WinPath.h"

namespace handlink {

namespace {
// Where the first serial port is when the dosdevices map names none, as in a
// fresh Wine prefix.
constexpr const char* kFirstPortDefault = "/dev/ttyS0";
}  // namespace

std::string ApPortName(uint32_t portNumber) { return "\\\\.\\COM" + std::to_string(portNumber); }

std::optional<std::string> ApPortDevice(uint32_t portNumber, std::string* error) {
  const platform::winpath::Resolved resolved = platform::winpath::resolve(ApPortName(portNumber));
  if (resolved) return resolved.path->string();
  if (portNumber == 1) return std::string(kFirstPortDefault);
  if (error) *error = resolved.error;
  return std::nullopt;
}

}  // namespace handlink
