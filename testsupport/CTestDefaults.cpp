/*
 * Fills in environment variables that are missing and writes to standard error what would still
 * make tests fail. A value already present wins, so the locale check looks at what is really set,
 * and whether the locale is installed is asked only when the expected one is in force.
 */
#include "testsupport/CTestDefaults.h"

#include <locale.h>
#include <stdlib.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

namespace testsupport {

namespace {

void setUnset(const char* name, const std::string& value) {
  if (!getenv(name)) setenv(name, value.c_str(), 1);
}

// Checked without touching the process's own locale, which a plain test
// leaves as C, as it is under CTest.
bool localeInstalled(const char* name) {
  const locale_t found = newlocale(LC_ALL_MASK, name, locale_t(0));
  if (!found) return false;
  freelocale(found);
  return true;
}

}  // namespace

void setCTestDefaults() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    std::cerr << "TW_BIN_DIR: the test binary's own folder cannot be read (" << error.message()
              << "); tests that start the build's programs need it\n";
  else
    setUnset("TW_BIN_DIR", self.parent_path().string());

  setUnset("LC_ALL", kTestLocale);
  // An LC_ALL set to an empty text counts as set: it is kept above and reported here.
  if (std::string_view(getenv("LC_ALL")) != kTestLocale)
    std::cerr << "LC_ALL is " << getenv("LC_ALL") << ": the tests expect " << kTestLocale << "\n";
  else if (!localeInstalled(kTestLocale))
    std::cerr << "the " << kTestLocale << " locale is not installed (scripts/deps generates it): "
              << "tests of dates and amounts fail\n";

  setUnset("QT_QPA_PLATFORM", "offscreen");
}

}  // namespace testsupport
