/*
 * Checks how a snapshot text is spread over the mirror's ids by position, and how a value is
 * turned into its text for the wire. A piece that cannot be used costs its own id alone: the ids
 * after it still get their values.
 */
#include <gtest/gtest.h>

#include "cashclient/core/PropertyMirror.h"

using namespace tw;
using namespace wire;

namespace {

std::string snapshot(std::vector<std::string> pieces) {
  // The leading field comes before the piece for id 0, so {"300", "abc"} gives "1|300|abc"; an
  // empty piece leaves two bars side by side.
  std::string text = "1";
  for (const auto& p : pieces) text += "|" + p;
  return text;
}

}  // namespace

TEST(PropertyMirror, SnapshotSkipsUnusablePiecesOnly) {
  PropertyMirror mirror;
  // No usable piece below yields 77, so reading 77 back means the id kept its earlier value.
  for (int id = 0; id < kPropertyCount; ++id) mirror.store(PropertyId(id), 77);
  // ids:        0      1      2    3    4    5   6   7     8    9    10      11   12   13   14       15   16     17  18
  // 19   20
  mirror.CarregarPropietats(snapshot({"300", "abc", "0",  "5",     "4", "",    "x", "30", "1", "50", "-100",
                                      "2",   "0",   "40", "40000", "1", "300", "0", "25", "2", "12"}));
  struct Case {
    PropertyId id;
    std::int32_t value;
  };
  const Case cases[] = {
      {P_BCMaxCoins, 77},  // 300 does not fit a byte
      {P_BCMinValue, 77},  // not a number
      {P_CancelLowLevel, 0},      {P_CancelValueEvents, 1}, {P_ConfigID, 4},
      {P_CoinCashBoxDetect, 1},  // empty piece: True
      {P_DisableAutoText, 1},    // any text but "0": True
      {P_LightTime, 30},          {P_LogDisable, 1},        {P_MaxCoins, 50},
      {P_MaxPayout, -100},        {P_MinFastIn, 2},         {P_NLPAutoProtect, 0},
      {P_NLPPercentValue, 40},    {P_NLPStartValue, 77},   // read as 16 bits
      {P_NoteLevelProtection, 1}, {P_PayoutInterval, 77},  // read as a byte
      {P_RejectIfClosed, 0},      {P_CoinsLowLevel, 25},    {P_DeviceType, 2},
      {P_BarCodeLength, 12},      {P_CriticalBehavior, 77},  // only 21 pieces came
  };
  for (const auto& c : cases) EXPECT_EQ(mirror.get(c.id), c.value) << "id " << c.id;
}

// Numbers go out in decimal with their sign, switches as 1 or 0.
TEST(PropertyMirror, WireValues) {
  EXPECT_EQ(PropertyMirror::wireValue(P_CancelLowLevel, 1), "1");
  EXPECT_EQ(PropertyMirror::wireValue(P_CancelLowLevel, 0), "0");
  EXPECT_EQ(PropertyMirror::wireValue(P_MaxPayout, -5000), "-5000");
  EXPECT_EQ(PropertyMirror::wireValue(P_CriticalBehavior, 3), "3");
}
