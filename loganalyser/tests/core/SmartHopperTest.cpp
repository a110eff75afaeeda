// Golden reports of the coin recycler decoder, one small log per behaviour.
#include <gtest/gtest.h>

#include "DecoderTest.h"
#include "loganalyser/decoders/SmartHopper.h"
#include "loganalyser/records/NumberFormat.h"
#include "testsupport/TestEnvironment.h"

namespace logscope::fixtures {
namespace {

constexpr uint8_t OK = 0xF0;

Bytes Poll() { return {0x07}; }
// One 8-byte event value: countries, value, country code.
Bytes Valor(int cents) { return Bytes{1} + LE32(cents) + Text("EUR"); }
Bytes Level(int level, int cents) { return LE16(level) + LE32(cents) + Text("EUR"); }

using SmartHopperTest = fixtures::DecoderTest<SmartHopper>;

TEST_F(SmartHopperTest, IdentityErrorsAndTimeOutsTextForm) {
  const struct {
    int64_t tick;
    Bytes c, r;
    int status;
  } pairs[] = {
      {1000, {0x05}, Bytes{OK, 0x03} + Text("0110") + Text("EUR"), 3},
      {1100, {0x05}, Bytes{OK, 0x03} + Text("0111") + Text("EUR"), 3},
      {1200, {0x20}, Bytes{OK} + Text("SH3 1.2"), 3},
      {1300, {0x0C}, {OK, 0x00, 0x01, 0xE2, 0x40}, 3},
      {1400, {0x21}, Bytes{OK} + Text("EUR01609"), 3},
      {1500, {0x4F}, {OK, 0x01, 0x09}, 3},
      {1600, {0x58}, Bytes{OK, 0} + LE32(7777) + LE32(1), 3},  // Longitud 10: the value at byte 2
      {1700, Poll(), {0xF3}, 3},
      {1800, Poll(), {}, 0},
      {1900, Poll(), {}, 0},
      {2000, Poll(), {OK}, 3},
      {2100, Poll(), {}, 0},
  };
  std::string text;
  for (const auto& p : pairs)
    text += "exchange\n" + sspLine(p.tick, p.c) + "\n" + sspLine(p.tick, p.r, p.status) + "\n";
  golden("hopper_identity", logFile("hopper.log", text));
}

TEST_F(SmartHopperTest, CoinsPayoutsAndDeviation) {
  BinaryLog log;
  log.Raw("R\x01\x02")
      .CR(500, {0x22}, Bytes{OK, 2} + Level(10, 200) + Level(5, 100))
      .CR(600, Bytes{0x34} + LE16(5) + LE32(200) + Text("EUR"), {OK})  // five coins of 2,00 added
      .CR(700, Bytes{0x34} + LE16(0) + LE32(50) + Text("EUR"), {OK})   // level 0: final count 0
      .CR(800, Poll(), Bytes{OK, 0xDF} + LE32(50) + Text("EUR"))       // a coin of 0,50 credited
      .CR(900, {0x53}, Bytes{OK, 2} + Level(2, 200) + Level(1, 20) + LE32(3))
      .C(1000, Bytes{0x33} + LE32(400))
      .R(1100, {OK})
      .CR(1750, Poll(), Bytes{OK, 0xDA} + Valor(400) + Bytes{0xD2} + Valor(400))
      .CR(1800, Poll(), Bytes{OK, 0xD9} + Valor(100))  // time-out while paying
      .CR(1900, {0x44}, {OK})
      .CR(2000, Poll(), Bytes{OK, 0xD9} + Valor(100))  // not paying: no amount
      .C(3000, {0x46})
      .R(3000, {OK})
      .CR(3250, Poll(), Bytes{OK, 0xD2} + Valor(0))  // timed, not counted
      .CR(4000, Bytes{0x35} + LE32(200), {OK, 11, 0});
  golden("hopper_coins", logFile("hopper.bin", log.bytes()));
}

TEST_F(SmartHopperTest, EventLatchesAndAdvice) {
  BinaryLog log;
  log.CR(1000, Poll(), Bytes{OK, 0xD5} + Valor(100) + Bytes{0xD5} + Valor(100))
      .CR(1100, Poll(), Bytes{OK, 0x83, 0x00})                                   // after a jam: not counted
      .CR(1200, Poll(), Bytes{OK, 0xDC, 1} + LE32(0) + LE32(500) + Text("EUR"))  // skipped after the jam
      .CR(1300, Poll(), {OK, 0xF1, 0xBD, 0xE8})
      .CR(1400, Poll(), Bytes{OK, 0x83, 0x00, 0xDC, 1} + LE32(100) + LE32(500) + Text("EUR"))
      .CR(1500, Poll(), Bytes{OK, 0xE6} + Valor(200) + Bytes{0xE6} + Valor(200))
      .CR(1600, Poll(),
          Bytes{OK, 0xDE} + Valor(40000) + Bytes{0xDE} + Valor(300) + Bytes{0xB4} + Valor(700) + Bytes{0xD8} +
              Valor(0));
  golden("hopper_events", logFile("hopper.bin", log.bytes()));
}

// A payment whose time does not fit 32 bits ends the reading after it was
// counted but before it was timed: the average of no timed payouts shows as 0.
TEST_F(SmartHopperTest, PaymentWithoutTimedPayoutAveragesZero) {
  BinaryLog log;
  log.CR(2000000000, Poll(), Bytes{OK, 0xD2} + Valor(100));
  const std::string path = logFile("hopper.bin", log.bytes());
  SmartHopper full(host);
  EXPECT_NE(reportOf(full, path, true).find("Payment Times...\n\tAvg\t    0,00s (0)\n"), std::string::npos);
  SmartHopper lumo(host);
  EXPECT_NE(reportOf(lumo, path, false).find("\tAvg\t    0,00s"), std::string::npos);
}

TEST_F(SmartHopperTest, DiscrepancyMessagesInFullModeOnly) {
  host.pro = true;
  BinaryLog log;
  log.CR(1000, {0x22}, Bytes{OK, 1} + Level(10, 200))
      .CR(2000, {0x22}, Bytes{OK, 1} + Level(9, 200))  // one coin missing
      .CR(2100, {0x22}, Bytes{OK, 1} + Level(8, 200))  // still off: shown once
      .CR(3000, Bytes{0x35} + LE32(200), {OK, 10, 0})  // back to 0 after GET DENOMINATION LEVEL
      .CR(3100, Bytes{0x35} + LE32(100), {OK, 3, 0})   // other values never show anything
      .CR(4000, {0x22}, Bytes{OK, 2} + Level(9, 200) + Level(3, 100))
      .CR(5000, {0x22}, Bytes{OK, 2} + Level(10, 200) + Level(3, 100));
  const std::string path = logFile("hp.bin", log.bytes());
  SmartHopper decoder(host);
  reportOf(decoder, path, true);
  EXPECT_EQ(host.messages, (std::vector<std::string>{
                               "Descuadre detectat a \r\n00:00:02-2000\r\nDescuadre : 200",
                               "Descuadre arranjat",
                               "Descuadre detectat a \r\n00:00:04-4000\r\nDescuadre : 200",
                               "Descuadre corregit",
                           }));
  RecordingHost simplified;
  SmartHopper lumo(simplified);
  reportOf(lumo, path, false);
  EXPECT_TRUE(simplified.messages.empty());
}

TEST_F(SmartHopperTest, OverflowEndsTheReadingKeepingTheCounts) {
  // 32768 coins in one level do not fit a 16-bit count: the reading ends
  // there and what came before stands.
  BinaryLog log;
  log.CR(1000, {0x22}, Bytes{OK, 1} + Level(7, 200))
      .CR(2000, {0x22}, Bytes{OK, 1} + Level(32768, 100))
      .CR(3000, Poll(), {OK, 0xF1});
  SmartHopper decoder(host);
  const std::string report = reportOf(decoder, logFile("hopper.bin", log.bytes()), true);
  EXPECT_NE(report.find("Initial Coins...\n\t   7  2,00€\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("Reset"), std::string::npos) << report;
}

}  // namespace
}  // namespace logscope::fixtures
