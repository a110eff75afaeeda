/*
 * Forwards each call at once to the client DG_ holds at that moment and keeps no state of its own,
 * so DG_.TW must be set before the first call.
 */
#include "payment/windows/ClientReads.h"

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"

namespace lumo {

std::uint8_t ClientReads::state() const { return DG_.TW->State(); }

bool ClientReads::readBalance(std::uint8_t number, std::int32_t& balance) { return DG_.TW->ValueIN(balance, number); }

bool ClientReads::readTarget(std::uint8_t number, std::int32_t& target) { return DG_.TW->TargetValue(target, number); }

// The second client call takes no number, so it is not limited to the operation named here.
void ClientReads::discard(std::uint8_t number) {
  DG_.TW->DiscardOperation(number);
  DG_.TW->DiscardPayOperation();
}

}  // namespace lumo
