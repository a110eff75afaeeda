#pragma once
// What this PC is on the network: its name, the addresses bound to its
// interfaces, and whether something listens on a local TCP port.
#include <string>
#include <string_view>
#include <vector>

namespace platform::winsock {

std::string computerName();

// Numeric IPv4 and IPv6 addresses of every interface that has one.
std::vector<std::string> localAddresses();

// True when a local TCP socket listens on the port, on any address, IPv4 or IPv6.
bool isListening(int port);

// The same test on the text of a system TCP table (/proc/net/tcp or tcp6).
bool tableHasListener(std::string_view table, int port);

}  // namespace platform::winsock
