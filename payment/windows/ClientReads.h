#pragma once
// The machine's operations asked and dropped by number (MachineReads.h)
// through the payment object's client.
#include "payment/core/MachineReads.h"

namespace lumo {

class DadesGlobals;

class ClientReads : public virtual MachineReads {
 public:
  explicit ClientReads(DadesGlobals& DG) : DG_(DG) {}

  std::uint8_t state() const override;
  bool readBalance(std::uint8_t number, std::int32_t& balance) override;
  bool readTarget(std::uint8_t number, std::int32_t& target) override;
  void discard(std::uint8_t number) override;

 protected:
  DadesGlobals& DG_;
};

}  // namespace lumo
