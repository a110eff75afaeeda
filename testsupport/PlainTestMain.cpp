// Test main for the tests without Qt: GoogleTest's own, after what CTest
// would set.
#include <gtest/gtest.h>

#include "testsupport/CTestDefaults.h"

int main(int argc, char** argv) {
  testsupport::setCTestDefaults();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
