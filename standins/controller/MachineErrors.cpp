#include "standins/controller/MachineErrors.h"

namespace standins::controller {

std::string machineErrorText(int error) {
  switch (error) {
    case kErrMaxPayout:
      return "Security blocking, MaxPayout exceeded";
    case kErrCoinCashBoxFull:
      return "Coin CASHBOX limit exceeded";
    case kErrNoteCashBoxFull:
      return "Note CASHBOX limit exceeded";
    case kErrCoinNotFound:
      return "Coins not found during pay out";
    case kErrNoteNotVerified:
      return "Note reverse validation fail";
    case kErrNotEnough:
      return "Not enought amount to pay";
    case kErrDeviceId:
      return "Invalid value [Device_ID]";
    case kErrNotEnabled:
      return "Device not enabled. Command cannot be processed";
    case kErrNotIdle:
      return "Device not idle. Command cannot be processed";
    case kErrInvalidValue:
      return "Invalid Value";
    case kErrListLengths:
      return "Invalid Values. Distinct number of denominations and values";
    case kErrUnexpected:
      return "Unexpected error";
    case kErrNotExact:
      return "Cannot pay the exact amount";
    case kErrCountryCode:
      return "Country Code not supported";
    case kErrPayoutTimeout:
      return "Pay out timeout";
    default:
      return "Error " + std::to_string(error);
  }
}

}  // namespace standins::controller
