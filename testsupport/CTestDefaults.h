#pragma once
// What CTest gives every test (cmake/Tillwarden.cmake), for a test binary
// started by hand from any folder: each variable that is unset is set as
// CTest sets it, and what the tests cannot do without is named on standard
// error. Called first thing in main, before anything reads the locale.
//
//   TW_BIN_DIR       the folder of the test binary, where the build puts
//                    the programs and libraries the tests start and load
//   LC_ALL           es_ES.UTF-8: the Spanish dates, amounts and decimals
//                    the tests expect
//   QT_QPA_PLATFORM  offscreen: the programs the tests start show nothing
namespace testsupport {

inline constexpr const char* kTestLocale = "es_ES.UTF-8";

void setCTestDefaults();

}  // namespace testsupport
