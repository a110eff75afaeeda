// What the payment object keeps of an operation it settled, the one a
// charge left open at the machine (given up while the machine stood
// stopped, state 6, ignoring the stop: False/35 with 5,00): the machine's
// number of that operation, so that none of its late events is taken by
// the next window. The number is only the machine's, and only while that
// machine runs: a controller that restarts numbers its operations afresh,
// and the next operation's number may be the settled one's.
#include <gtest/gtest.h>

#include <algorithm>

#include "payment/core/MachineAddress.h"
#include "payment/screens/Cobrar.h"
#include "payment/tests/TillFixture.h"
#include "testsupport/ManualClock.h"

namespace lumo {
namespace {

using testing::Play;
using testing::shownWindow;

using SettledOperation = testing::ClockedTill;

// The settle runs in a call that opens no window of its own (the levels
// read, the amounts), the host disconnects, and the controller restarts
// before the next connection: its first operation has the number the
// settled one had, and the charge made on it is the charge's own.
TEST_F(SettledOperation, TheNextChargeOnARestartedControllerIsItsOwn) {
  const struct {
    const char* name;
    std::function<bool(LumoTillwarden&)> call;
  } calls[] = {
      {"GetAmounts",
       [](LumoTillwarden& t) {
         std::string denoms, quantities;
         std::int32_t value = 0;
         return t.GetAmounts(denoms, quantities, value);
       }},
      {"Pay 0",
       [](LumoTillwarden& t) {
         std::int32_t out = -7;
         return t.Pay(0, out);
       }},
  };
  for (const auto& call : calls) {
    SCOPED_TRACE(call.name);
    standins::controller::ControllerServer first;
    first.setSeed(testing::kSeed);
    ASSERT_TRUE(first.listen());
    servicePorts() = {first.hostPort(), first.officePort()};
    till = std::make_unique<LumoTillwarden>();
    // The first charge is the first controller's operation 1.
    ASSERT_TRUE(till->Connect()) << till->ErrorDescription();
    boxes.clear();
    till->model().setTiempoAbort(1);
    chargeLeftStopped(clock, first);
    till->model().setTiempoAbort(0);
    // The call settles what the charge left: the machine, still stopped,
    // is reset, and the operator is told the 5,00.
    EXPECT_TRUE(call.call(*till)) << till->ErrorDescription();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Hay un saldo disponible de 5,00 EUR"), boxes.end());
    till->Disconnect();

    // The controller restarts (here: the one on the library's ports is a
    // new one), and its first operation is number 1 again.
    standins::controller::ControllerServer restarted;
    restarted.setSeed(testing::kSeed);
    ASSERT_TRUE(restarted.listen());
    servicePorts() = {restarted.hostPort(), restarted.officePort()};
    ASSERT_TRUE(till->Connect()) << till->ErrorDescription();
    Play customer(
        {{[&] { return shownWindow<Cobrar>("Cobrar") && restarted.machine().state() == wire::kStateAccepting; },
          [&] { ASSERT_TRUE(restarted.machine().insert(2000, false).ok()); }}},
        [&] { testsupport::hideEveryWindow(); }, 15000);
    std::int32_t in = -7, out = -7;
    EXPECT_TRUE(till->Charge(1250, in, out)) << till->ErrorCode() << " " << till->ErrorDescription();
    EXPECT_TRUE(customer.done());
    EXPECT_EQ(restarted.machine().operation().number, 1);
    EXPECT_EQ(in, 2000);
    EXPECT_EQ(out, 750);
    till.reset();
  }
}

}  // namespace
}  // namespace lumo
