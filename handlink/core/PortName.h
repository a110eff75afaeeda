#pragma once
// Where the access point's port lives: "\\.\COM" and the port number, resolved
// through the dosdevices map (com1 -> a serial device or a pseudo-terminal).
#include <cstdint>
#include <optional>
#include <string>

namespace handlink {

// The Windows name of port n: "\\.\COM" followed by n in decimal.
std::string ApPortName(uint32_t portNumber);

// The device path of port n, or nothing with the reason in `error`.
std::optional<std::string> ApPortDevice(uint32_t portNumber, std::string* error);

}  // namespace handlink
