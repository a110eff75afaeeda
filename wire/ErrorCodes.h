#pragma once
// The machine's error numbers: one code space, 0..92, shared by the
// controller, the client and the payment windows. A number travels in
// replies and events, is the client's ErrorCode and keys the texts of the
// error table (and their Lang.ini overrides). Only the numbers some code acts
// on have a name here; 0 is no error. The texts are the client's text tables.

namespace wire {

inline constexpr int kErrorCodeCount = 93;

inline constexpr int kErrNotConnected = 1;
inline constexpr int kErrBusy = 2;  // also: the machine's state refuses the command
inline constexpr int kErrCannotEnable = 3;
inline constexpr int kErrMaxPayout = 4;
inline constexpr int kErrFraud = 5;
inline constexpr int kErrOutOfService = 6;
inline constexpr int kErrCoinJam = 7;
inline constexpr int kErrNoteJamSafe = 8;
inline constexpr int kErrNoteJamUnsafe = 9;
inline constexpr int kErrNoteJam = 10;
inline constexpr int kErrDeviceMissing = 11;
inline constexpr int kErrSocket = 14;
inline constexpr int kErrPortConfiguration = 19;
inline constexpr int kErrCoinCashBoxFull = 21;
inline constexpr int kErrNoteCashBoxFull = 22;
inline constexpr int kErrPayoutCancelled = 23;  // the operator gave up a payout
inline constexpr int kErrSeedRange = 24;
inline constexpr int kErrEnabling = 25;
inline constexpr int kErrServiceNotFound = 26;  // the service program is not beside the client
inline constexpr int kErrCoinNotFound = 27;
inline constexpr int kErrNoteNotVerified = 28;
inline constexpr int kErrDeviceLink = 30;
inline constexpr int kErrNotEnough = 32;
inline constexpr int kErrDeviceId = 34;
inline constexpr int kErrCommandTimeout = 35;  // a command not carried out in time
inline constexpr int kErrNotEnabled = 36;
inline constexpr int kErrNotIdle = 37;
inline constexpr int kErrInvalidValue = 39;
inline constexpr int kErrListLengths = 40;  // denominations and values of different lengths
inline constexpr int kErrUnexpected = 42;
inline constexpr int kErrNotExact = 46;
inline constexpr int kErrCoinCashBoxRemoved = 47;
inline constexpr int kErrCoinRecyclerFull = 48;
inline constexpr int kErrNotePathOpen = 49;
inline constexpr int kErrSystem = 50;  // also: a frame the client could not decode
inline constexpr int kErrCoinCalibration = 55;
inline constexpr int kErrReservedCharacters = 56;  // "|" or "#" in a text
inline constexpr int kErrCountryCode = 57;
inline constexpr int kErrCoinLidOpen = 60;
inline constexpr int kErrPayoutTimeout = 70;
inline constexpr int kErrServiceLink = 90;  // the link to the controller service failed or closed
inline constexpr int kErrNoAnswer = 92;     // the controller service did not answer in time

}  // namespace wire
