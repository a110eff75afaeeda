#pragma once
// What the simulated cash machine is made of: its currency, its
// denominations with their levels, its cash boxes, its 22 properties and the
// board data that the controller manager reads. `euro()` is the machine the
// tests and the demo use; every field can be changed before the machine is
// built.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace standins::controller {

// Accept states of a denomination, as the machine reports them.
inline constexpr int kAcceptAndPay = 0;  // accepted and paid out
inline constexpr int kAcceptOnly = 1;    // accepted, never paid out (straight to the cash box)
inline constexpr int kInhibited = 2;     // refused

struct DenominationConfig {
  std::int32_t value = 0;  // cents
  bool coin = true;
  int initialLevel = 0;  // pieces in the change stock when the machine starts
  int maxLevel = 0;      // pieces the change stock keeps; more go to the cash box
  int lowLevel = 0;      // note alarm level (coins use the property CoinsLowLevel)
  int acceptState = kAcceptAndPay;
};

// The network block of the controller board ("$82" and "$83").
struct BoardNetwork {
  std::string hostName = "TILLWARDEN";
  std::string dhcp = "0";
  std::string ip = "127.0.0.1";
  std::string gateway = "0.0.0.0";
  std::string mask = "255.0.0.0";
  std::string dns1 = "0.0.0.0";
  std::string dns2 = "0.0.0.0";
  // The 8-digit identity a board reports before one has been assigned.
  std::string identity = "99999999";
  std::string firmwareVersion = "1.70";
  std::string deviceNumber = "1";
  // False: the reply to 82 ends with the identity, as older boards' does.
  bool reportsVersion = true;
};

struct MachineConfig {
  std::string countryCode = "EUR";
  std::vector<std::string> otherCountryCodes;
  std::int32_t multiplier = 100;
  std::int32_t decimals = 2;
  std::vector<DenominationConfig> denominations;
  int coinCashBoxCapacity = 1000;  // pieces; "almost full" from 90 %
  int noteCashBoxCapacity = 500;
  // Property values by id, the snapshot of "$39" and "$66".
  std::array<std::int32_t, 22> properties{};
  std::string unikeId = "TW000001";
  std::string devices = "1,2,3";
  std::string firmwareVersion = "2.10";
  std::string firmwareDataSet = "EUR01";
  int firmwareDeviceKind = 1;  // device kind reported for a checked firmware file
  BoardNetwork network;
  std::map<std::string, std::string> logFiles;  // name -> content, served on "$116"

  // EUR: coins 1..200 and notes 500..50000, with a change stock to pay from.
  static MachineConfig euro();
};

}  // namespace standins::controller
