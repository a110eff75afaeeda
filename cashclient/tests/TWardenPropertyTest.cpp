/*
 * Checks how properties are put and how snapshots from the controller replace them. Without a
 * connection a put is kept locally; with one it goes out as a frame and is kept only if the
 * controller agrees. Snapshots arrive in the start-up answer or are pushed later, and list the
 * values by property number.
 */
#include "cashclient/tests/EngineFixture.h"

using namespace tw;
using tw::testing::EngineTest;
using tw::testing::pumpUntil;

namespace {

// Properties 0..21 of a snapshot.
const char* kSnapshot = "10|500|0|1|3|1|0|30|0|50|100000|2|1|40|200|1|5|0|25|1|12|3";

}  // namespace

TEST_F(EngineTest, PutsWhileNotConnectedAreKeptAtOnce) {
  warden.setMaxPayout(5000);
  EXPECT_EQ(warden.MaxPayout(), 5000);
  // The value is kept although the code 1 is set, so a non-zero code here does not mean the put
  // was lost.
  EXPECT_EQ(warden.ErrorCode(), 1);
  warden.setCancelLowLevel(true);
  EXPECT_TRUE(warden.CancelLowLevel());
}

TEST_F(EngineTest, PutsWhileConnectedNeedTheMachinesYes) {
  ASSERT_TRUE(connect());
  answer("60", "$60|1#");
  warden.setCancelLowLevel(true);
  // The frame carries the property's number, its position in the snapshot, then the value: 2 is
  // CancelLowLevel, 10 MaxPayout, 21 CriticalBehavior.
  EXPECT_EQ(peer.frames.back(), "60|2|1");
  EXPECT_TRUE(warden.CancelLowLevel());
  warden.setCriticalBehavior(3);
  EXPECT_EQ(peer.frames.back(), "60|21|3");
  EXPECT_EQ(warden.CriticalBehavior(), 3);
  warden.setMaxPayout(-200);
  EXPECT_EQ(peer.frames.back(), "60|10|-200");

  answer("60", "$60|0|39|Valor no soportado#");
  warden.setCancelLowLevel(false);
  EXPECT_TRUE(warden.CancelLowLevel()) << "a refused put keeps the old value";
  EXPECT_EQ(warden.ErrorCode(), 39);
  EXPECT_EQ(warden.ErrorDescription(), "Valor no soportado");
}

TEST_F(EngineTest, SnapshotsFromStartUpAndPushed) {
  ASSERT_TRUE(connect());
  answer("39", std::string("$39|1|") + kSnapshot + "#");
  EXPECT_TRUE(warden.StartUp(3));
  EXPECT_EQ(peer.frames.back(), "39|3") << "no device field for device 0";
  EXPECT_EQ(warden.BCMaxCoins(), 10);
  EXPECT_EQ(warden.BCMinValue(), 500);
  EXPECT_FALSE(warden.CancelLowLevel());
  EXPECT_TRUE(warden.CancelValueEvents());
  EXPECT_EQ(warden.ConfigID(), 3);
  EXPECT_EQ(warden.MaxPayout(), 100000);
  EXPECT_EQ(warden.NLPStartValue(), 200);
  EXPECT_EQ(warden.DeviceType(), 1);
  EXPECT_EQ(warden.CriticalBehavior(), 3);
  EXPECT_TRUE(warden.StartUp(3, 7));
  EXPECT_EQ(peer.frames.back(), "39|3|7");

  peer.write("$66|20|600|1|0|4|0|1|31|1|51|100001|3|0|41|201|0|6|1|26|2|13|4#$111#");
  // Property 21 is the last field of the pushed snapshot, so the wait ends on its final value.
  pumpUntil([&] { return warden.CriticalBehavior() == 4; });
  EXPECT_EQ(warden.BCMaxCoins(), 20);
  EXPECT_TRUE(warden.CancelLowLevel());
  EXPECT_EQ(warden.DeviceType(), 2);
  EXPECT_EQ(events, (std::vector<std::string>{"PropertiesChangedRemotely()"}));
}
