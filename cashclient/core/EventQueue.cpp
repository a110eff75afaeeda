/*
 * Turns each waiting record back into the call for its event, choosing by wire code which of the
 * general-purpose fields to pass. The same field changes meaning with the code: bPar1 is the state
 * for E_DISABLED but the operation for E_VALUEIN, so each case must mirror what
 * FrameDecoder::queue stored.
 */
#include "cashclient/core/EventQueue.h"

#include "wire/Codes.h"

namespace tw {

void DespatxarEvents(EventQueue& queue, const std::int16_t& NivellEspera, EventRaiser& raiser) {
  using namespace wire;
  // NivellEspera is a reference, so a handler that leaves a wait running is noticed before the
  // next record is taken.
  while (!queue.empty() && NivellEspera == 0) {
    // Taken out first, so that a handler which re-enters this function cannot raise the same
    // record twice.
    const EventPendent e = std::move(queue.front());
    queue.pop_front();
    switch (e.Codi) {
      case E_DISABLED:
        raiser.raiseDisabled(e.ErrorCodi, e.ErrorDescription, e.lPar1, e.lPar2, e.bPar1, e.bPar2);
        break;
      case E_LOWLEVEL:
        raiser.raiseLowLevel(e.sPar1, e.sPar2);
        break;
      case E_PROCESSINTERRUPTED:
        raiser.raiseProcessInterrupted(e.bPar1, e.lPar1, e.lPar2, e.bPar2);
        break;
      case E_STATECHANGE:
        raiser.raiseStateChange(e.bPar1, e.bPar2);
        break;
      case E_VALUEIN:
        raiser.raiseValueIN(e.lPar1, e.lPar2, e.bPar1);
        break;
      case E_VALUEOUT:
        raiser.raiseValueOUT(e.lPar1, e.lPar2, e.bPar1);
        break;
      case E_VALUETOCASHBOX:
        raiser.raiseValueToCashBox(e.lPar1, e.lPar2, e.bPar1);
        break;
      case E_WARNING:
        raiser.raiseWarning(e.lPar1, e.sPar1);
        break;
      case E_NOTEHELDINBEZEL:
        // Only 1 means a note is present; 0, 2 or 255 all give false.
        raiser.raiseNoteHeldInBezel(e.bPar1 == 1);
        break;
      case E_BARCODEREAD:
        raiser.raiseBarCodeRead(e.sPar1);
        break;
      case E_BARCODESTORED:
        raiser.raiseBarCodeStored(e.sPar1);
        break;
      default:
        break;
    }
  }
}

}  // namespace tw
