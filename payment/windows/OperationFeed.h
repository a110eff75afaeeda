#pragma once
// Feeds the record of the machine's operations (MachineOperations.h) with
// every value, end and state event the client raises. Made right after the
// payment object has its client, so that its receivers run before any
// window's: a window asks the record about an event the record has been
// told already.
#include "payment/windows/EventBindings.h"

namespace tw {
class _TWarden;
}

namespace lumo {

class MachineOperations;

class OperationFeed {
 public:
  OperationFeed(tw::_TWarden& TW, MachineOperations& record);

 private:
  EventBindings connections_;
};

}  // namespace lumo
