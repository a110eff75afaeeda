#pragma once
// The payment library's settings under HKEY_LOCAL_MACHINE\SOFTWARE\Tillwarden
// (platform/registry). One object opens at most one key at a time; the
// library creates one, opens a key, reads or writes and lets it go. No
// operation raises: failures come back as False or as the default.
//
// Values the library keeps (subkey "TWLumo" unless said otherwise):
//   <value in cents>   DWORD   0    initial level of that denomination
//   "TempsAbort"       DWORD   45   inactivity time-out of the payment windows, seconds
//   "LastZValue"       DWORD   0    change kept by the last closing, cents
//   "SecuritySeed"     DWORD   -    handshake seed shared with the controller service
//   "ForceCoinCashBox" string  "0"  (on the base key) "1" turns coin cash-box detection off
#include <cstdint>
#include <optional>
#include <string>

namespace lumo {

inline constexpr const char* kBasePath = "SOFTWARE\\Tillwarden";
inline constexpr const char* kLumoKey = "TWLumo";

class RegisterHelp {
 public:
  RegisterHelp() = default;
  ~RegisterHelp() { CloseKey(); }
  RegisterHelp(const RegisterHelp&) = delete;
  RegisterHelp& operator=(const RegisterHelp&) = delete;

  // Opens base path + "\" + PathRelatiu (the base key itself when empty),
  // creating it when missing. False when a key is already open (that one
  // stays open) or when the key cannot be opened for writing.
  bool OpenKey(const std::string& PathRelatiu);
  // The same without creating a missing key.
  bool OpenExistingKey(const std::string& PathRelatiu);
  void CloseKey() { open_.reset(); }
  // Deletes the key at the path built as OpenKey builds it, whatever is open.
  bool DeleteKey(const std::string& PathRelatiu);
  // Any value of at most four bytes, whatever its type, as a little-endian
  // integer (missing high bytes 0); a longer or missing value gives Default.
  std::int32_t ReadValueDW(const std::string& ValueName, std::int32_t Default);
  bool WriteValueDW(const std::string& ValueName, std::int32_t Value);
  // Only a string value is read, up to its first NUL; anything else gives Default.
  std::string ReadValueSTR(const std::string& ValueName, const std::string& Default);
  bool WriteValueSTR(const std::string& ValueName, const std::string& Text);
  bool DeleteValue(const std::string& ValueName);
  void SetNewPath(const std::string& PathNou) { base_ = PathNou; }

 private:
  std::string pathOf(const std::string& relative) const;

  std::string base_ = kBasePath;
  std::optional<std::string> open_;
};

}  // namespace lumo
