#pragma once
// A test that needs what a machine may lack (a small file system to mount,
// another user to run as, the controller service's ports) skips on a
// developer's machine, saying what it lacked. Under CI (the variable CI set)
// it fails with that reason instead: a CI run never passes a road it could
// not try.
#include <gtest/gtest.h>

#include <cstdlib>

namespace testsupport {

inline bool underCi() { return std::getenv("CI") != nullptr; }

}  // namespace testsupport

// Ends the test: skipped, or under CI failed, with `reason`.
#define TW_SKIP_FOR_WANT_OF(reason)                      \
  do {                                                   \
    if (::testsupport::underCi())                        \
      GTEST_FAIL() << (reason) << ": a CI run needs it"; \
    else                                                 \
      GTEST_SKIP() << (reason);                          \
  } while (false)
