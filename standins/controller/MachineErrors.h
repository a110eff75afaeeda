#pragma once
// The controller's own numbers and wording for the refusals and faults the
// simulated machine reports. The client passes the wording on unchanged, so
// it is in the language the client set, Spanish until it sets another: a
// refusal the machine words reads as one the client words itself.
#include <string>

namespace standins::controller {

inline constexpr int kErrMaxPayout = 4;
inline constexpr int kErrCoinCashBoxFull = 21;
inline constexpr int kErrNoteCashBoxFull = 22;
inline constexpr int kErrCoinNotFound = 27;
inline constexpr int kErrNoteNotVerified = 28;
inline constexpr int kErrNotEnough = 32;
inline constexpr int kErrDeviceId = 34;
inline constexpr int kErrNotEnabled = 36;
inline constexpr int kErrNotIdle = 37;
inline constexpr int kErrInvalidValue = 39;
inline constexpr int kErrListLengths = 40;
inline constexpr int kErrUnexpected = 42;
inline constexpr int kErrNotExact = 46;
inline constexpr int kErrCountryCode = 57;
inline constexpr int kErrPayoutTimeout = 70;

// The languages of SetLanguage: 2 English, any other value Spanish.
inline constexpr int kLanguageEnglish = 2;

// The wording of a number above in `language`; "Error <n>" for any other.
std::string machineErrorText(int error, int language);

}  // namespace standins::controller
