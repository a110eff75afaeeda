// The point of sale against a link to the machine that fails: what it is
// told matches what the machine did, and a dead link holds it no longer than
// one reply wait.
#include <gtest/gtest.h>

#include "payment/tests/TillFixture.h"

namespace lumo {
namespace {

using testing::Play;

struct LinkFaults : testing::Till {
  LinkFaults() : Till(standins::controller::MachineConfig::euro()) {}
};

// The link closes just after the customer paid: the charge is told the
// money the machine took.
TEST_F(LinkFaults, TheLinkClosesRightAfterTheCustomerPaid) {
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

// A controller that passes the handshake and answers nothing after it: the
// connection ends at the first display text, which is all the machine got.
TEST_F(LinkFaults, AControllerSilentAfterTheHandshakeFailsTheConnectAtOnce) {
  server.setCommandsSilent(true);
  EXPECT_FALSE(till->Connect());
  EXPECT_EQ(till->ErrorCode(), 92) << till->ErrorDescription();
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_EQ(server.received().front().code, wire::C_SETDISPLAYTEXT);
  EXPECT_TRUE(server.waitUntil([&] { return server.linkCount() == 0; })) << "the link is closed";
}

}  // namespace
}  // namespace lumo
