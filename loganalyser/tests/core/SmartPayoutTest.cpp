// Golden reports of the note payout decoder, one small log per behaviour.
#include <gtest/gtest.h>

#include "DecoderTest.h"
#include "loganalyser/decoders/SmartPayout.h"
#include "loganalyser/records/NumberFormat.h"
#include "testsupport/TestEnvironment.h"

namespace logscope::fixtures {
namespace {

constexpr uint8_t OK = 0xF0;

// SETUP REQUEST answer of protocol version 6 with channels of the given
// values (in cents, real value multiplier 100) in euros.
Bytes SetupResponse(const std::string& firmware, std::initializer_list<int> euros) {
  const int n = static_cast<int>(euros.size());
  Bytes b = Bytes{OK, 0x06} + Text(firmware) + Text("EUR") + Bytes{0, 0, 1, static_cast<uint8_t>(n)};
  for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(i + 1));  // channel value bytes
  for (int i = 0; i < n; ++i) b.push_back(2);                            // security
  b = b + Bytes{0, 0, 100, 6};
  for (int i = 0; i < n; ++i) b = b + Text("EUR");
  for (int v : euros) b = b + LE32(v);
  return b;
}

Bytes Poll() { return {0x07}; }

using SmartPayoutTest = fixtures::DecoderTest<SmartPayout>;

TEST_F(SmartPayoutTest, Identity) {
  BinaryLog log;
  log.CR(1000, {0x05}, SetupResponse("0420", {5, 10, 20}))
      .CR(1100, {0x0C}, {OK, 0x00, 0xBC, 0x61, 0x4E})
      .CR(1200, {0x0C, 0x01}, {OK, 0x00, 0x00, 0x30, 0x39})
      .CR(1300, {0x0C}, {OK, 0x00, 0xBC, 0x61, 0x4E})  // the same serial again
      .CR(1400, {0x0C}, {OK, 0x00, 0x00, 0x04, 0xD2})  // 1234 occurs inside 12345678
      .CR(1500, {0x4F}, {OK, 1, 2, 3, 7, 3})
      .CR(1600, {0x21}, Bytes{OK} + Text("EUR01609"))
      .CR(1700, {0x58}, Bytes{OK, 0} + LE32(10) + LE32(20) + LE32(30) + LE32(40) + LE32(50))
      .CR(1800, {0x58}, Bytes{OK, 0} + LE32(1) + LE32(1) + LE32(1) + LE32(1) + LE32(1))
      .CR(1900, {0x5C}, {OK});
  golden("payout_identity", logFile("payout.bin", log.bytes()));
}

TEST_F(SmartPayoutTest, ErrorsTimeOutsAndGarbage) {
  BinaryLog log;
  // A log that starts with a response has it skipped byte by byte as garbage.
  log.Raw("Rxy");
  for (int i = 0; i < 5; ++i) log.CR(1000 + i, Poll(), {}, 0);
  log.CR(2000, Poll(), {OK});
  for (int i = 0; i < 2; ++i) log.CR(3000 + i, Poll(), {}, 0);
  log.CR(4000, Poll(), {0xF2})
      .CR(4100, Poll(), {})  // answered without bytes
      .CR(4200, {0x17}, {OK, 0x06})
      .CR(4300, {0x17}, {OK, 40})  // reason past the table: not counted
      .C(4400, {0x17})             // replaced by the next command, never decoded
      .CR(4500, Poll(), {OK})
      .Raw(std::string("C\0\0\0\0\0\0\0\0\0\x05\x07", 12));  // cut short by the end of the file
  golden("payout_errors", logFile("po.bin", log.bytes()));
}

TEST_F(SmartPayoutTest, NotesBeforeTheChannelTableTextForm) {
  // Notes accepted before the channel table is known are booked under their
  // channel and moved when SETUP REQUEST arrives; the text form decodes
  // like the binary one.
  const struct {
    int64_t tick;
    Bytes c, r;
  } pairs[] = {
      {1000, Poll(), {OK, 0xEF, 1}},
      {2000, Poll(), {OK, 0xEE, 1}},
      {3500, Poll(), {OK, 0xDB}},
      {4000, Poll(), {OK, 0xEC}},
      {5000, Poll(), {OK, 0xEF, 2, 0xEE, 2}},
      {6200, Poll(), {OK, 0xEB}},
      {7000, {0x05}, SetupResponse("0420", {5, 10, 20})},
      {8000, {0x22}, Bytes{OK, 2} + LE16(3) + LE32(500) + Text("EUR") + LE16(0) + LE32(1000) + Text("EUR")},
  };
  std::string text;
  for (const auto& p : pairs) {
    text += "SSP exchange\n";
    text += sspLine(p.tick, p.c) + "\n";
    text += sspLine(p.tick, p.r, 3) + "\r\n";
  }
  // A group whose third line lacks the outcome moves on two lines at a time.
  text += "SSP exchange\n" + sspLine(9000, Poll()) + "\nnoise\n" + sspLine(9000, Poll()) + "\n" +
          sspLine(9000, {OK, 0xE7}, 3) + "\n";
  text += "SSP exchange\n" + sspLine(9500, Poll()) + "\n";  // the end of the file inside a group
  golden("payout_notes", logFile("payout.log", text));
}

TEST_F(SmartPayoutTest, JamsPayoutTimesAndAdvice) {
  const Bytes note500 = LE32(50000) + Text("EUR");
  BinaryLog log;
  log.CR(500, {0x22}, Bytes{OK, 1} + LE16(4) + LE32(50000) + Text("EUR"))
      .CR(1000, Poll(), Bytes{OK, 0xD5, 1} + note500)
      .CR(1100, Poll(), Bytes{OK, 0xD5, 1} + note500)                              // latched: not counted
      .CR(1200, Poll(), Bytes{OK, 0xDC, 1} + LE32(0) + LE32(50000) + Text("EUR"))  // skipped after the jam
      .CR(1300, Poll(), {OK, 0xF1})
      .CR(1400, Poll(), Bytes{OK, 0xDC, 1} + LE32(2000) + LE32(50000) + Text("EUR"))
      .CR(1500, Poll(), {OK, 0xE9, 0xE6, 1, 0xE3, 0xE3, 0xE4})
      .CR(10000, {0x33}, {OK})
      .CR(13000, Poll(), Bytes{OK, 0xDA, 1} + note500 + Bytes{0xCE} + note500)
      .CR(14000, Poll(), {OK, 0xDA, 0})
      .CR(15500, Poll(), Bytes{OK, 0xDA, 0, 0xCE} + note500)
      .CR(16000, Poll(), Bytes{OK, 0xD2, 1} + note500)
      .CR(17000, Poll(), {OK, 0xEC, 0xEC, 0xEE, 1, 0xEC, 0xEE, 1, 0xEE, 1})
      .CR(17500, {0x17}, {OK, 0x02});
  golden("payout_jams", logFile("payout.bin", log.bytes()));
}

TEST_F(SmartPayoutTest, DeviationMessagesInFullModeAndTimingFiles) {
  host.pro = true;
  host.registry["LogDetailFile"] = "S";
  const auto levels = [](int q) { return Bytes{OK, 1} + LE16(q) + LE32(500) + Text("EUR"); };
  const auto level50000 = [](int q) { return Bytes{OK} + LE16(q); };
  const Bytes gdl50000 = Bytes{0x35} + LE32(50000) + Text("EUR");
  BinaryLog log;
  log.CR(1000, {0x22}, levels(2))  // channel 1 = 5,00 EUR, no deviation
      .CR(2000, Poll(), {OK, 0xEF, 1})
      .CR(2600, Poll(), {OK, 0xEE, 1, 0xDB})
      .CR(3000, {0x22}, levels(2))  // the stored note is missing: 5,00
      .CR(3100, {0x22}, levels(2))  // still missing: shown once
      .CR(4000, {0x22}, levels(3))  // back to 0
      .CR(5000, gdl50000, level50000(1))
      .CR(6000, gdl50000, level50000(0))  // the 500 note is gone: editor and box
      .CR(7000, gdl50000, level50000(1))  // back to 0 silently
      .CR(8000, Bytes{0x35} + LE32(1000) + Text("EUR"), level50000(0))
      .CR(9000, gdl50000, level50000(0));  // shown again
  const std::string path = logFile("payout.bin", log.bytes());
  SmartPayout decoder(host);
  compareWithGolden("payout_deviation.full.txt", reportOf(decoder, path, true));
  EXPECT_EQ(host.messages, (std::vector<std::string>{
                               "Descuadre detectat a \n00:00:03-3000\nDescuadre : 500",
                               "Descuadre corregit",
                               "Descuadre detectat a \n00:00:06-6000\nDescuadre : 50000",
                               "Descuadre detectat a \n00:00:09-9000\nDescuadre : 50000",
                           }));
  EXPECT_EQ(host.editors, (std::vector<std::string>{path, path}));
  EXPECT_EQ(host.times, (std::vector<std::string>{"R:600"}));

  RecordingHost simplified;
  simplified.registry["LogDetailFile"] = "s";
  SmartPayout lumo(simplified);
  reportOf(lumo, path, false);
  EXPECT_TRUE(simplified.messages.empty());
  EXPECT_TRUE(simplified.editors.empty());
  EXPECT_TRUE(simplified.times.empty()) << "only \"S\" turns the timing files on";
}

TEST_F(SmartPayoutTest, AChannelTheDeviceDoesNotFillKeepsItsProvisionalNotes) {
  // A note on channel 5 when the unit reports three channels: its entry
  // stays under the channel number instead of being merged into itself
  // and dropped.
  BinaryLog log;
  log.CR(1000, Poll(), {OK, 0xEE, 5, 0xDB}).CR(2000, {0x05}, SetupResponse("0420", {5, 10, 20}));
  SmartPayout decoder(host);
  const std::string report = reportOf(decoder, logFile("payout.bin", log.bytes()), true);
  EXPECT_NE(report.find("Final Notes...\n\t   1      0,05 CANAL\nInserted Notes...\n\t   1      0,05 CANAL\n"),
            std::string::npos)
      << report;
}

TEST_F(SmartPayoutTest, AChannelByteAboveTwentyFourAbandonsTheRestOfThePoll) {
  // Every event that names a channel: past channel 24 the credit after it in
  // the same response is not counted; the next response is read again.
  for (const uint8_t code : {0xEF, 0xEE, 0xE6, 0xE1, 0xE2}) {
    SCOPED_TRACE(code);
    BinaryLog log;
    log.CR(1000, Poll(), {OK, code, 30, 0xEE, 1}).CR(2000, Poll(), {OK, 0xEE, 2});
    SmartPayout decoder(host);
    const std::string report = reportOf(decoder, logFile("payout.bin", log.bytes()), true);
    EXPECT_NE(report.find("\t   1 Credit        (0xEE)      0,02\n"), std::string::npos) << report;
  }
}

TEST_F(SmartPayoutTest, NothingToRead) {
  // A missing file, an empty one, and one that is garbage all give the
  // headings and a deviation of 0.
  const std::string empty = logFile("empty_po.bin", "");
  const std::string garbage = logFile("garbage_po.bin", "R\x01\x02\xff\xfe");
  for (const std::string& path : {(env.root() / "gone_po.bin").string(), empty}) {
    SmartPayout full(host);
    compareWithGolden("payout_empty.full.txt", reportOf(full, path, true));
  }
  SmartPayout full(host);
  const std::string report = reportOf(full, garbage, true);
  EXPECT_NE(report.find("Garbage Bytes 5\n"), std::string::npos) << report;
}

}  // namespace
}  // namespace logscope::fixtures
