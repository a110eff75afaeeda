/*
 * Locates the controller service by asking the registry, the drive map and the socket layer afresh
 * on each call; nothing is cached, and a failed path lookup comes back as an empty path that
 * callers test.
 */
#include "cashclient/HostUtils.h"

#include <algorithm>
#include <cctype>

#include "platform/registry/Registry.h"
#include "platform/winpath/WinPath.h"
#include "platform/winsock/LocalHost.h"

namespace tw {

namespace fs = std::filesystem;

namespace {

// The service's program file; on Linux it carries no ".exe".
constexpr const char* kServiceProgram = "TWarden";

std::string upper(std::string text) {
  // Taking unsigned char matters: toupper is undefined for negative values, which bytes above 127
  // can be in a plain char.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return text;
}

fs::path programIn(const fs::path& folder) {
  // The folder lookups below report failure as an empty path, which passes through here as not
  // found.
  if (folder.empty()) return {};
  std::error_code ec;
  const fs::path program = platform::winpath::inFolder(folder, kServiceProgram);
  return fs::is_regular_file(program, ec) ? program : fs::path{};
}

}  // namespace

fs::path DirSistema() {
  const auto resolved = platform::winpath::resolve("C:\\Windows\\System32");
  std::error_code ec;
  if (!resolved || !fs::is_directory(*resolved.path, ec)) return {};
  return *resolved.path;
}

std::string NomOrdinador() { return platform::winsock::computerName(); }

bool EsHostLocal(const std::string& address) {
  const bool loopback = (address + "0000").substr(0, 4) == "127.";
  const bool ownName = upper(address) == upper(NomOrdinador());
  const bool localhost = upper(address) == "LOCALHOST";
  // The interfaces are listed only when these cheaper tests fail.
  if (loopback || ownName || localhost) return true;
  const auto addresses = platform::winsock::localAddresses();
  return std::find(addresses.begin(), addresses.end(), address) != addresses.end();
}

bool PortEscoltant(std::int32_t port) { return platform::winsock::isListening(port); }

fs::path RutaServei() {
  const auto configured = platform::registry::readString("Software\\Tillwarden", "ConfigPath");
  if (!configured || configured->empty()) return {};
  const auto resolved = platform::winpath::resolve(*configured);
  std::error_code ec;
  // With the error code, a failed check counts as no folder instead of throwing.
  if (!resolved || !fs::is_directory(*resolved.path, ec)) return {};
  return *resolved.path;
}

fs::path serviceProgram() {
  // A registered folder lacking the program also falls through to the system folder.
  if (auto program = programIn(RutaServei()); !program.empty()) return program;
  return programIn(DirSistema());
}

}  // namespace tw
