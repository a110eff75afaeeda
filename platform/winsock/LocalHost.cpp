/*
 * Asks the system about the local machine: gethostname for the name, getifaddrs for the addresses,
 * and the TCP tables under /proc/net for listeners. isListening only loads each table and passes
 * its text to tableHasListener, which does the parsing and so can also run on fixed text. A system
 * call that fails gives an empty result or false.
 */
#include "platform/winsock/LocalHost.h"

#include <ifaddrs.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>

namespace platform::winsock {

std::string computerName() {
  char name[256] = {};
  // The size passed leaves out the last byte of the zeroed buffer, so a name cut short still ends
  // in a null.
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::vector<std::string> localAddresses() {
  std::vector<std::string> addresses;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return addresses;
  for (const ifaddrs* a = list; a; a = a->ifa_next) {
    // getifaddrs also lists interfaces without an address, with a null pointer here.
    if (!a->ifa_addr) continue;
    const int family = a->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const socklen_t length = family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    char host[NI_MAXHOST] = {};
    if (::getnameinfo(a->ifa_addr, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) == 0)
      addresses.emplace_back(host);
  }
  ::freeifaddrs(list);
  return addresses;
}

bool tableHasListener(std::string_view table, int port) {
  constexpr std::string_view kListen = "0A";
  if (port < 1 || port > 0xFFFF) return false;
  std::istringstream lines{std::string(table)};
  std::string line;
  std::getline(lines, line);  // column titles
  while (std::getline(lines, line)) {
    std::istringstream row(line);
    std::string slot, local, remote, state;
    if (!(row >> slot >> local >> remote >> state)) continue;
    const auto colon = local.rfind(':');
    if (colon == std::string::npos || state != kListen) continue;
    unsigned value = 0;
    const char* first = local.data() + colon + 1;
    const char* last = local.data() + local.size();
    const auto [end, ec] = std::from_chars(first, last, value, 16);
    // The whole text after the last colon must be hexadecimal: 1F41 gives 8001, while a trailing
    // stray character leaves end short of last and the row is skipped.
    if (ec == std::errc() && end == last && int(value) == port) return true;
  }
  return false;
}

bool isListening(int port) {
  for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream file(path);
    if (!file) continue;
    std::ostringstream text;
    text << file.rdbuf();
    if (tableHasListener(text.str(), port)) return true;
  }
  return false;
}

}  // namespace platform::winsock
