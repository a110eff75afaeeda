#include <gtest/gtest.h>

#include "wire/NetworkIdentity.h"

using wire::identityNumber;
using wire::LocalDateTime;

// Two-second steps since 30 December 1899; an odd second is a half, which
// goes to the even neighbour; past the 32-bit range the count wraps.
TEST(NetworkIdentity, TwoSecondStepsSince1899) {
  struct Case {
    LocalDateTime when;
    std::int32_t identity;
  };
  const Case cases[] = {
      {{1899, 12, 30, 0, 0, 0}, 0},          {{1899, 12, 30, 0, 0, 1}, 0},
      {{1899, 12, 30, 0, 0, 3}, 2},          {{2024, 3, 5, 9, 7, 0}, 1959395610},
      {{2024, 3, 5, 9, 7, 1}, 1959395610},   {{2024, 3, 5, 9, 7, 3}, 1959395612},
      {{2036, 2, 5, 6, 28, 14}, 2147483647}, {{2036, 2, 5, 6, 28, 16}, -2147483647 - 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(identityNumber(c.when), c.identity) << c.when.year << "-" << c.when.month << "-" << c.when.day << " "
                                                  << c.when.hour << ":" << c.when.minute << ":" << c.when.second;
}
