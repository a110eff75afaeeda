#pragma once
// What the payment object asks the machine of an operation by its number,
// and drops by it: the reads with which a new link looks for an operation
// of ours a lost link left (Reconnection.h), and the left settle's own
// (LeftOperation.h). The payment object binds it to its client
// (payment/windows/ClientReads.h); the model search to a model machine, so
// that it searches the rules that ask and no copy of them.
#include <cstdint>

namespace lumo {

class MachineReads {
 public:
  virtual ~MachineReads() = default;
  // The state the client mirrors.
  virtual std::uint8_t state() const = 0;
  // ValueIN of the operation `number` (255: the one the machine holds):
  // what it has taken.
  virtual bool readBalance(std::uint8_t number, std::int32_t& balance) = 0;
  // TargetValue of the operation `number`: what it is to take or pay.
  virtual bool readTarget(std::uint8_t number, std::int32_t& target) = 0;
  // DiscardOperation of `number` (255: the one the machine holds) and
  // DiscardPayOperation, each awaited.
  virtual void discard(std::uint8_t number) = 0;
};

}  // namespace lumo
