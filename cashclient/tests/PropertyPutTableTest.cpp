// The 20 writable properties against the stand-in: each put's frame, the
// machine taking the value, a refused put keeping the old one, and a put
// without a connection kept at once with nothing sent.
#include <gtest/gtest.h>

#include <functional>

#include "cashclient/tests/StandInFixture.h"

using namespace tw;
using standins::controller::ReplyScript;
using tw::testing::StandIn;

namespace {

// One row drives all three tests: put makes the change, and the other fields say what must be seen
// on the wire, in the machine and in the client. A put gives back no result, so the tests read its
// outcome from ErrorCode.
struct Put {
  const char* name;
  wire::PropertyId id;
  std::function<void(TWarden&)> put;
  // Returning an int32 turns the True of a switch into 1, so switches and numbers compare with the
  // same value field.
  std::function<std::int32_t(const TWarden&)> get;
  std::string frame;
  std::int32_t value;  // as the mirror holds it afterwards (True as 1)
};

// Built on the first call and shared by the tests after that. Ids 4 and 19 have no row, which is
// why the frames skip those numbers. Each value differs from 0, what a fresh object reads, so a
// kept put and a refused one cannot look alike. A new row needs a nonzero value too.
// PayoutInterval's 300 and NLPStartValue's 40000 are expected back whole.
const std::vector<Put>& puts() {
  using namespace wire;
  static const std::vector<Put> table = {
      {"BCMaxCoins", P_BCMaxCoins, [](TWarden& w) { w.setBCMaxCoins(200); },
       [](const TWarden& w) { return w.BCMaxCoins(); }, "60|0|200", 200},
      {"BCMinValue", P_BCMinValue, [](TWarden& w) { w.setBCMinValue(-500); },
       [](const TWarden& w) { return w.BCMinValue(); }, "60|1|-500", -500},
      {"CancelLowLevel", P_CancelLowLevel, [](TWarden& w) { w.setCancelLowLevel(true); },
       [](const TWarden& w) { return w.CancelLowLevel(); }, "60|2|1", 1},
      {"CancelValueEvents", P_CancelValueEvents, [](TWarden& w) { w.setCancelValueEvents(true); },
       [](const TWarden& w) { return w.CancelValueEvents(); }, "60|3|1", 1},
      {"CoinCashBoxDetect", P_CoinCashBoxDetect, [](TWarden& w) { w.setCoinCashBoxDetect(true); },
       [](const TWarden& w) { return w.CoinCashBoxDetect(); }, "60|5|1", 1},
      {"DisableAutoText", P_DisableAutoText, [](TWarden& w) { w.setDisableAutoText(true); },
       [](const TWarden& w) { return w.DisableAutoText(); }, "60|6|1", 1},
      {"LightTime", P_LightTime, [](TWarden& w) { w.setLightTime(30); }, [](const TWarden& w) { return w.LightTime(); },
       "60|7|30", 30},
      {"LogDisable", P_LogDisable, [](TWarden& w) { w.setLogDisable(true); },
       [](const TWarden& w) { return w.LogDisable(); }, "60|8|1", 1},
      {"MaxCoins", P_MaxCoins, [](TWarden& w) { w.setMaxCoins(50); }, [](const TWarden& w) { return w.MaxCoins(); },
       "60|9|50", 50},
      {"MaxPayout", P_MaxPayout, [](TWarden& w) { w.setMaxPayout(100000); },
       [](const TWarden& w) { return w.MaxPayout(); }, "60|10|100000", 100000},
      {"MinFastIn", P_MinFastIn, [](TWarden& w) { w.setMinFastIn(2); }, [](const TWarden& w) { return w.MinFastIn(); },
       "60|11|2", 2},
      {"NLPAutoProtect", P_NLPAutoProtect, [](TWarden& w) { w.setNLPAutoProtect(true); },
       [](const TWarden& w) { return w.NLPAutoProtect(); }, "60|12|1", 1},
      {"NLPPercentValue", P_NLPPercentValue, [](TWarden& w) { w.setNLPPercentValue(40); },
       [](const TWarden& w) { return w.NLPPercentValue(); }, "60|13|40", 40},
      {"NLPStartValue", P_NLPStartValue, [](TWarden& w) { w.setNLPStartValue(40000); },
       [](const TWarden& w) { return w.NLPStartValue(); }, "60|14|40000", 40000},
      {"NoteLevelProtection", P_NoteLevelProtection, [](TWarden& w) { w.setNoteLevelProtection(true); },
       [](const TWarden& w) { return w.NoteLevelProtection(); }, "60|15|1", 1},
      {"PayoutInterval", P_PayoutInterval, [](TWarden& w) { w.setPayoutInterval(300); },
       [](const TWarden& w) { return w.PayoutInterval(); }, "60|16|300", 300},
      {"RejectIfClosed", P_RejectIfClosed, [](TWarden& w) { w.setRejectIfClosed(true); },
       [](const TWarden& w) { return w.RejectIfClosed(); }, "60|17|1", 1},
      {"CoinsLowLevel", P_CoinsLowLevel, [](TWarden& w) { w.setCoinsLowLevel(25); },
       [](const TWarden& w) { return w.CoinsLowLevel(); }, "60|18|25", 25},
      {"BarCodeLength", P_BarCodeLength, [](TWarden& w) { w.setBarCodeLength(12); },
       [](const TWarden& w) { return w.BarCodeLength(); }, "60|20|12", 12},
      {"CriticalBehavior", P_CriticalBehavior, [](TWarden& w) { w.setCriticalBehavior(3); },
       [](const TWarden& w) { return w.CriticalBehavior(); }, "60|21|3", 3},
  };
  return table;
}

}  // namespace

TEST_F(StandIn, EachPutReachesTheMachine) {
  ASSERT_TRUE(connect());
  for (const auto& p : puts()) {
    p.put(warden);
    EXPECT_EQ(lastFrame(), p.frame) << p.name;
    EXPECT_EQ(warden.ErrorCode(), 0) << p.name;
    // The machine's copy and the client's are checked apart, so a put that changes just one of
    // them fails here.
    EXPECT_EQ(server.machine().property(p.id), p.value) << p.name;
    EXPECT_EQ(p.get(warden), p.value) << p.name;
  }
}

// No StartUp runs here, so the old value of each property is still 0, and that is what the getter
// must give after the refusal.
TEST_F(StandIn, ARefusedPutKeepsTheMirror) {
  ASSERT_TRUE(connect());
  // The 0 after the command code marks the refusal; 39 and the text behind it are what ErrorCode
  // and ErrorDescription must then show. The script is set once, before the loop, and has to
  // answer every row.
  server.script(wire::C_SETPROPERTY, ReplyScript::answer("$60|0|39|Valor no soportado#"));
  for (const auto& p : puts()) {
    p.put(warden);
    EXPECT_EQ(lastFrame(), p.frame) << p.name;
    EXPECT_EQ(warden.ErrorCode(), 39) << p.name;
    EXPECT_EQ(warden.ErrorDescription(), "Valor no soportado") << p.name;
    EXPECT_EQ(p.get(warden), 0) << p.name;
  }
}

// Error 1 does not mean the value was dropped: unlike a refused put, one made with no connection
// both reports the error and changes what the getter returns.
TEST_F(StandIn, APutWithoutAConnectionIsKeptAtOnce) {
  for (const auto& p : puts()) {
    p.put(warden);
    EXPECT_EQ(warden.ErrorCode(), 1) << p.name;
    EXPECT_EQ(p.get(warden), p.value) << p.name;
  }
  EXPECT_TRUE(server.received().empty());
}
