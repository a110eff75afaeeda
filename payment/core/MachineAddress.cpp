#include "payment/core/MachineAddress.h"

#include "payment/core/RegisterHelp.h"

namespace lumo {

namespace {
std::string& address() {
  static std::string ip = "127.0.0.1";
  return ip;
}
}  // namespace

const std::string& IP() { return address(); }
void setIP(const std::string& ip) { address() = ip; }

ServicePorts& servicePorts() {
  static ServicePorts ports;
  return ports;
}

std::int32_t SecuritySeed() {
  RegisterHelp settings;
  // OpenExistingKey: reading the seed must not create the key.
  return settings.OpenExistingKey(kLumoKey) ? settings.ReadValueDW("SecuritySeed", 0) : 0;
}

}  // namespace lumo
