#pragma once
// Where the payment library finds the controller service: one address for
// the whole library (LumoTillwarden.IP, "127.0.0.1" unless set), the host
// and office ports 8001 and 8002, and the handshake seed from the machine
// settings (DWORD "SecuritySeed" under SOFTWARE\Tillwarden\TWLumo, the same
// number the controller service is started with). Nothing is built in: a
// missing seed reads 0, which the client refuses with its error 24.
#include <cstdint>
#include <string>

namespace lumo {

const std::string& IP();
void setIP(const std::string& address);

struct ServicePorts {
  std::int32_t host = 8001;
  std::int32_t office = 8002;
};
// The ports the library connects to (tests point them at their stand-in).
ServicePorts& servicePorts();

std::int32_t SecuritySeed();

}  // namespace lumo
