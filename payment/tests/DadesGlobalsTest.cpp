// The data model against the machine stand-in: loading, the refresh rules,
// the traffic lights, the cash boxes, the registry-backed values and the
// amount format.
#include <gtest/gtest.h>

#include "payment/core/AmountFormat.h"
#include "payment/core/DadesGlobals.h"
#include "payment/tests/MachineFixture.h"
#include "platform/automation/AutomationError.h"
#include "platform/registry/Registry.h"

namespace lumo {
namespace {

namespace registry = platform::registry;
using platform::automation::AutomationError;
using testing::Machine;

const char* const kLumoPath = "SOFTWARE\\Tillwarden\\TWLumo";

// Returns 0 when the action throws nothing, so an expected non-zero number also proves that the
// throw happened. An exception of another type is not caught here and fails the test.
std::int32_t errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const AutomationError& e) {
    return e.number();
  }
  return 0;
}

// Coins and notes are listed out of order so that the sorting shows. Each coin holds 4 pieces of a
// maximum of 100 with low level 0; each note holds 2 of 30 with low level 1.
standins::controller::MachineConfig unsortedMachine() {
  auto config = testing::smallMachine();
  config.denominations.clear();
  for (std::int32_t value : {200, 1, 50}) config.denominations.push_back({value, true, 4, 100, 0, 0});
  for (std::int32_t value : {1000, 500}) config.denominations.push_back({value, false, 2, 30, 1, 0});
  return config;
}

struct Unsorted : Machine {
  Unsorted() : Machine(unsortedMachine()) {}
};

TEST_F(Unsorted, LoadingSortsTheDenominationsAndCreatesTheInitialLevels) {
  // The key must not exist yet, or the levels checked below could be left over rather than created
  // by the load.
  ASSERT_FALSE(registry::keyExists(kLumoPath));
  startAndLoad();
  EXPECT_EQ(dg.MainCC, "EUR");
  EXPECT_EQ(dg.Coins, "1,50,200");
  EXPECT_EQ(dg.Notes, "500,1000");
  EXPECT_EQ(dg.CoinsNotes, "1,50,200,500,1000");
  EXPECT_EQ(dg.NumeroMonedes(), 3);
  EXPECT_EQ(dg.NumeroDenominacions(), 5);
  const std::int32_t denoms[] = {1, 50, 200, 500, 1000};
  for (std::int16_t i = 0; i < 5; ++i) {
    EXPECT_EQ(dg.Denoms(i), denoms[i]);
    EXPECT_EQ(dg.Actuals(std::uint8_t(i)), i < 3 ? 4 : 2);
    EXPECT_EQ(dg.Maxims(std::uint8_t(i)), i < 3 ? 100 : 30);
    EXPECT_EQ(dg.LowNotes(std::uint8_t(i)), i < 3 ? 0 : 1);
    registry::Value level;
    // Each level is stored under the denomination's value as text, not under its index, so it
    // still belongs to the right piece when the order changes.
    ASSERT_EQ(registry::queryValue(kLumoPath, std::to_string(denoms[i]), level), registry::kSuccess);
    EXPECT_EQ(level.type, registry::Type::DWord);
    EXPECT_EQ(level.dword, 0u);
  }
  // Out of range reads 0 and writes nothing.
  EXPECT_EQ(dg.Denoms(5), 0);
  EXPECT_EQ(dg.Denoms(-1), 0);
  EXPECT_EQ(dg.Actuals(200), 0);
  // Index 5 is one past the last of the five denominations: the write is dropped without an error.
  dg.setInicials(5, 9);
  EXPECT_EQ(dg.Inicials(5), 0);
  EXPECT_EQ(dg.TiempoAbort(), 45);
  // The abort time of 45 above is a default held by the model only; loading must not write it, nor
  // a last Z value, to the registry.
  registry::Value absent;
  EXPECT_NE(registry::queryValue(kLumoPath, "TempsAbort", absent), registry::kSuccess);
  EXPECT_NE(registry::queryValue(kLumoPath, "LastZValue", absent), registry::kSuccess);
  EXPECT_EQ(dg.ImportCanvi(), 4 * (1 + 50 + 200) + 2 * (500 + 1000));
  // Keys by value: cash-box counts land on their denomination.
  reply(wire::C_GETCASHBOXLEVEL, "$17|1|EUR,EUR,EUR,USD,EUR|50,500,50,50,7|2,3,1,9,4#");
  // Entries are matched by currency and value. The two EUR 50 entries add up, 2 + 1 = 3 pieces or
  // 150; 500 gets 3 pieces, or 1500. The USD entry and the value 7, which this machine does not
  // have, are ignored.
  dg.RefrescaCashBox();
  EXPECT_EQ(dg.CashBox(1), 3);
  EXPECT_EQ(dg.CashBox(3), 3);
  EXPECT_EQ(dg.ImportCaixoMonedes(), 150);
  EXPECT_EQ(dg.ImportCaixoBitllets(), 1500);
  // A failed read leaves the cash boxes empty.
  reply(wire::C_GETCASHBOXLEVEL, "$17|0|5|Sin datos#");
  dg.RefrescaCashBox();
  EXPECT_EQ(dg.CashBox(1), 0);
  EXPECT_EQ(dg.ImportCaixoMonedes(), 0);
}

TEST_F(Machine, StoredSettingsAreReadWhenTheModelLoads) {
  ASSERT_EQ(registry::setValue(kLumoPath, "500", {registry::Type::DWord, {}, 12, {}}), registry::kSuccess);
  ASSERT_EQ(registry::setValue(kLumoPath, "TempsAbort", {registry::Type::DWord, {}, 30, {}}), registry::kSuccess);
  ASSERT_EQ(registry::setValue(kLumoPath, "LastZValue", {registry::Type::DWord, {}, 7000, {}}), registry::kSuccess);
  startAndLoad();
  EXPECT_EQ(dg.Inicials(8), 12);  // the 5-euro note
  EXPECT_EQ(dg.TiempoAbort(), 30);
  EXPECT_EQ(dg.LastZValue(), 7000);
  // The setters write through at once: the registry is read back below without a reload, and index
  // 0 is stored under "1", its value.
  dg.setTiempoAbort(60);
  dg.setLastZValue(1250);
  dg.setInicials(0, 80);
  registry::Value v;
  ASSERT_EQ(registry::queryValue(kLumoPath, "TempsAbort", v), registry::kSuccess);
  EXPECT_EQ(v.dword, 60u);
  ASSERT_EQ(registry::queryValue(kLumoPath, "1", v), registry::kSuccess);
  EXPECT_EQ(v.dword, 80u);
  EXPECT_EQ(dg.LastZValue(), 1250);
}

TEST_F(Machine, OnlyTheExactText1TurnsCoinCashBoxDetectionOff) {
  // The machine is started without loading the model, because each case must store its value
  // before Inicialitzar reads it.
  start();
  struct Case {
    registry::Value value;
    bool detect;
  } cases[] = {
      {{registry::Type::String, "1", 0, {}}, false},   {{registry::Type::String, "01", 0, {}}, true},
      {{registry::Type::String, "true", 0, {}}, true}, {{registry::Type::String, "1 ", 0, {}}, true},
      {{registry::Type::DWord, {}, 1, {}}, true},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(registry::setValue("SOFTWARE\\Tillwarden", "ForceCoinCashBox", c.value), registry::kSuccess);
    // Loading again on the same model must replace the flag both ways, since the first case turns
    // it off and the next expects it on.
    dg.Inicialitzar();
    EXPECT_EQ(dg.CoinCashBoxDetect, c.detect) << c.value.text << c.value.dword;
  }
}

// Initial levels are 16-bit signed, at most 32767, so a stored 40000 raises the overflow error, 6,
// instead of wrapping to a negative level.
TEST_F(Machine, AnInitialLevelBeyond16BitsFailsTheLoad) {
  ASSERT_EQ(registry::setValue(kLumoPath, "200", {registry::Type::DWord, {}, 40000, {}}), registry::kSuccess);
  start();
  EXPECT_EQ(errorOf([&] { dg.Inicialitzar(); }), 6);
}

TEST_F(Machine, EachRefreshKeepsOrClearsItsValuesByItsOwnRule) {
  startAndLoad();
  ASSERT_EQ(dg.Maxims(0), 100);
  ASSERT_EQ(dg.Actuals(0), 40);
  // The same refused reply has different effects: the maxima drop to 0, while the current levels
  // keep their 40.
  reply(wire::C_GETMAXLEVEL, "$23|0|5|No#");
  dg.RefrescaMaxims();
  EXPECT_EQ(dg.Maxims(0), 0);
  reply(wire::C_GETCURRENTLEVEL, "$19|0|5|No#");
  dg.RefrescaActuals();
  EXPECT_EQ(dg.Actuals(0), 40);
  reply(wire::C_GETINHIBITSTATE, "$21|0|5|No#");
  dg.RefrescaInhibicions();
  EXPECT_EQ(dg.Inhibicions(14), 1);

  // Replies that do not parse fail the refresh; what was stored before stays.
  struct Case {
    int code;
    std::string reply;
    std::function<void()> refresh;
    std::int32_t error;
  } cases[] = {
      {wire::C_GETCURRENTLEVEL, "$19|1|7,8,x,1,1,1,1,1,1,1,1,1,1,1,1#", [&] { dg.RefrescaActuals(); }, 13},
      {wire::C_GETCURRENTLEVEL, "$19|1|7,8,40000,1,1,1,1,1,1,1,1,1,1,1,1#", [&] { dg.RefrescaActuals(); }, 6},
      {wire::C_GETCURRENTLEVEL, "$19|1|7,8#", [&] { dg.RefrescaActuals(); }, 9},
      {wire::C_GETLOWLEVELNOTES, "$8|1|1,2,3,4,5,6,7,8#", [&] { dg.RefrescaMinims(); }, 9},
  };
  for (const auto& c : cases) {
    reply(c.code, c.reply);
    EXPECT_EQ(errorOf(c.refresh), c.error) << c.reply;
  }
  // Levels are stored one by one as the list is read, so a bad reply is applied in part: 7 and 8
  // are in, and the third, where "x" and 40000 failed, is still 40.
  EXPECT_EQ(dg.Actuals(0), 7);
  EXPECT_EQ(dg.Actuals(1), 8);
  EXPECT_EQ(dg.Actuals(2), 40);
}

struct Small : Machine {
  Small() : Machine(testing::smallMachine()) {}
};

// Coin 1 is probed; coin 2 fills the sum S of accepted coins to 400; coin 5
// is inhibited with 500 pieces, so it stays out of S.
TEST_F(Small, TrafficLightsFollowTheThresholds) {
  server.machine().find(5)->acceptState = 2;
  setLevel(5, 500);
  startAndLoad();
  struct Case {
    std::int16_t inicials;
    std::uint8_t lowCoin;
    int actual;
    std::int16_t light, missing, critical;
  } cases[] = {
      {100, 15, 19, 2, 81, 13}, {100, 15, 20, 1, 80, 13}, {100, 15, 59, 1, 41, 13}, {100, 15, 60, 0, 40, 13},
      {100, 15, 120, 0, 0, 13}, {101, 15, 59, 1, 42, 13}, {101, 15, 60, 0, 41, 13}, {103, 15, 61, 1, 42, 13},
      {103, 15, 62, 0, 41, 13}, {0, 15, 29, 1, 0, 13},    {0, 15, 30, 0, 0, 13},    {100, 25, 24, 2, 76, 13},
      {100, 25, 61, 1, 39, 13}, {100, 25, 62, 0, 38, 13},
  };
  // With low level 15 red ends at 20 pieces, with 25 at 25. Green starts halfway from there to the
  // initial level, halves going to even: (101 + 20) / 2 = 60.5 gives 60, (103 + 20) / 2 = 61.5
  // gives 62. With no initial level it starts at 30. Missing is the initial level less the pieces,
  // never below 0.
  for (const auto& c : cases) {
    dg.setInicials(0, c.inicials);
    setLevel(1, c.actual);
    // Coin 2 takes up what coin 1 leaves, so S stays 400 and the critical level stays 13 while
    // coin 1 varies.
    setLevel(2, 400 - c.actual);
    warden.setCoinsLowLevel(c.lowCoin);
    // The lights are worked out from values the model holds, so both the new pieces and the new
    // low level must be refreshed before the calculation.
    dg.RefrescaActuals();
    dg.RefrescaMinims();
    std::vector<std::int16_t> sem, faltes;
    dg.CalculNouSemafors(sem, faltes);
    ASSERT_EQ(sem.size(), 5u);
    EXPECT_EQ(sem[0], c.light) << c.inicials << "/" << int(c.lowCoin) << "/" << c.actual;
    EXPECT_EQ(faltes[0], c.missing) << c.inicials << "/" << c.actual;
    EXPECT_EQ(dg.Critical(), c.critical);
    EXPECT_EQ(sem[2], 0);  // inhibited: always green, nothing missing
    EXPECT_EQ(faltes[2], 0);
  }
}

TEST_F(Small, NoteLightsUseTheNoteLowLevel) {
  server.machine().find(1000, false)->acceptState = 1;
  server.machine().find(500, false)->lowLevel = 5;
  startAndLoad();
  dg.setInicials(3, 20);
  // The 1000 note gets a target too, so that its zero missing below comes from its accept state
  // and not from an absent initial level.
  dg.setInicials(4, 20);
  // Notes have no halfway mark: red below the low level of 5, yellow up to 19, green from the
  // initial level of 20.
  for (const auto& [pieces, light] : std::vector<std::pair<int, int>>{{4, 2}, {5, 1}, {19, 1}, {20, 0}}) {
    setLevel(500, pieces, false);
    dg.RefrescaActuals();
    std::vector<std::int16_t> sem, faltes;
    dg.CalculNouSemafors(sem, faltes);
    EXPECT_EQ(sem[3], light) << pieces;
    EXPECT_EQ(faltes[3], std::max(0, 20 - pieces));
    EXPECT_EQ(sem[4], 0);  // accepted only: never counted missing
    EXPECT_EQ(faltes[4], 0);
  }
}

// Either note alone fits in 32 bits, 32767 * 50000 = 1638350000 and 32767 * 20000 = 655340000, but
// their sum, 2293690000, passes 2147483647. The change overflows when its amount is asked for, the
// cash box already in its refresh.
TEST_F(Machine, SumsBeyond32BitsAreAnOverflow) {
  startAndLoad();
  setLevel(50000, 32767, false);
  setLevel(20000, 32767, false);
  dg.RefrescaActuals();
  EXPECT_EQ(errorOf([&] { (void)dg.ImportCanvi(); }), 6);
  reply(wire::C_GETCASHBOXLEVEL, "$17|1|EUR,EUR|50000,20000|32767,32767#");
  EXPECT_EQ(errorOf([&] { dg.RefrescaCashBox(); }), 6);
}

// The amount is divided by the multiplier. Zero decimals cut the fraction off, so 199 gives "1";
// otherwise halves go to even, so 12,345 gives "12,34" and 12,355 gives "12,36". More than three
// decimals are held to three. The 64-bit limits must come out digit for digit, which a calculation
// in double would not manage.
TEST(Formateja, FormatsInTheLocaleWithHalvesToEven) {
  const NumberSeparators spain{",", "."};
  struct Case {
    std::int64_t cents;
    std::int32_t multiplier, decimals;
    const char* text;
  } cases[] = {
      {950, 100, 2, "9,50"},
      {950, 100, 1, "9,5"},
      {950, 100, 3, "9,500"},
      {950, 100, 0, "9"},
      {950, 100, 7, "9,500"},
      {199, 100, 0, "1"},
      {-199, 100, 0, "-1"},
      {-150, 100, 2, "-1,50"},
      {123456789, 100, 2, "1.234.567,89"},
      {100000, 100, 0, "1.000"},
      {12345, 1000, 2, "12,34"},
      {12355, 1000, 2, "12,36"},
      {25, 100, 1, "0,2"},
      {35, 100, 1, "0,4"},
      {INT32_MIN, 1, 0, "-2.147.483.648"},
      {0, 100, 2, "0,00"},
      {4294967296, 100, 2, "42.949.672,96"},
      {INT64_MAX, 100, 2, "92.233.720.368.547.758,07"},
      {INT64_MIN, 100, 2, "-92.233.720.368.547.758,08"},
      {INT64_MIN, 1, 3, "-9.223.372.036.854.775.808,000"},
      {-5, -100, 2, "0,05"},
      {999999, 1000, 2, "1.000,00"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatAmount(c.cents, c.multiplier, c.decimals, spain), c.text) << c.cents;
  // A multiplier of zero raises error 11, division by zero, rather than returning a text.
  EXPECT_EQ(errorOf([&] { formatAmount(1, 0, 2, spain); }), 11);
}

TEST(Formateja, TakesTheSeparatorsOfTheProcessLocale) {
  DadesGlobals dg;
  // With the amount alone, the divisor is 100 and two decimals are shown; the model needs no
  // loading for this.
  EXPECT_EQ(dg.Formateja(123456), "1.234,56");  // the tests run in es_ES
}

TEST(OrdenaLlista, SortsByValueAndLeavesListsWithTextAlone) {
  EXPECT_EQ(OrdenaLlista("200,1,50"), "1,50,200");
  EXPECT_EQ(OrdenaLlista("1000,500"), "500,1000");
  EXPECT_EQ(OrdenaLlista(""), "");
  // One entry that is not a number leaves the whole list in its order, with nothing sorted around
  // it.
  EXPECT_EQ(OrdenaLlista("5,x,1"), "5,x,1");
  // 5 and 05 are equal in value: they keep their input order, and the text of each entry is not
  // rewritten.
  EXPECT_EQ(OrdenaLlista("5,05,1"), "1,5,05");
}

}  // namespace
}  // namespace lumo
