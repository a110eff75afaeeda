// A charge whose link to the machine closes just after the customer paid:
// the point of sale is told the money the machine took.
#include <gtest/gtest.h>

#include "payment/tests/TillFixture.h"

namespace lumo {
namespace {

using testing::Play;

struct ChargeLinkLoss : testing::Till {
  ChargeLinkLoss() : Till(standins::controller::MachineConfig::euro()) {}
};

TEST_F(ChargeLinkLoss, TheLinkClosesRightAfterTheCustomerPaid) {
  for (const int closeAfterMs : {0, 20}) {
    std::int32_t in = -7, out = -7;
    Play play({{[&] { return accepting(); },
                [&] {
                  ASSERT_TRUE(server.machine().insert(2000, false).ok());
                  server.timeline().after(closeAfterMs, &server, [&] { server.closeLinks(); });
                }}});
    EXPECT_TRUE(till->Charge(2000, in, out)) << closeAfterMs << " ms: " << till->ErrorDescription();
    EXPECT_TRUE(play.done());
    EXPECT_EQ(in, 2000) << closeAfterMs << " ms";
    EXPECT_EQ(out, 0) << closeAfterMs << " ms";
    EXPECT_EQ(till->ErrorCode(), 0) << closeAfterMs << " ms";
  }
}

}  // namespace
}  // namespace lumo
