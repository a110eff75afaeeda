// Golden reports of the bulk coin validator decoder, one small log per
// behaviour, in the ccTalk text form and the binary form.
#include <gtest/gtest.h>

#include "DecoderTest.h"
#include "loganalyser/decoders/Pelicano.h"

namespace logscope::fixtures {
namespace {

struct Pair {
  Bytes request, reply;
  // LogText writes this after "#", so an exchange that gives no status carries "#6".
  int status = 6;
};

Pair CoinId(int channel, const std::string& id) { return {{184, uint8_t(channel)}, Bytes{0} + Text(id)}; }

// Credit buffer replies holding `pairs` (A, B), five at most in each, the
// event counter going up by the number of new pairs.
std::vector<Pair> Buffers(const std::vector<std::pair<uint8_t, uint8_t>>& pairs, int& counter) {
  std::vector<Pair> out;
  for (size_t i = 0; i < pairs.size(); i += 5) {
    const size_t n = std::min<size_t>(5, pairs.size() - i);
    // The counter runs from 0 to 254: 250 plus five pairs gives 0. It is the caller's variable, so
    // a later call carries on from there.
    counter = (counter + static_cast<int>(n)) % 255;
    Bytes r{0, uint8_t(counter)};
    // Testing before the decrement lets the unsigned index reach 0 and stop without wrapping.
    for (size_t j = n; j-- > 0;) r = r + Bytes{pairs[i + j].first, pairs[i + j].second};  // newest first
    out.push_back({{229}, r});
  }
  return out;
}

std::string LogText(const std::vector<Pair>& pairs) {
  std::string t;
  int64_t tick = 1000;
  for (const Pair& p : pairs) {
    // The reply is a quoted field with its status after "#", so sspLine gets no status and adds no
    // "Status=". A first exchange of 242 starts with BV,00:00:01-1000 0xF2 and its reply is
    // stamped 1010.
    t += "BV," + sspLine(tick, p.request) + ",\"" + sspLine(tick + 10, p.reply) + " #" + std::to_string(p.status) +
         "\"\n";
    tick += 100;
  }
  return t;
}

class PelicanoTest : public DecoderTest<Pelicano> {};

TEST_F(PelicanoTest, IdentityCoinTableAndEvents) {
  int counter = 0;
  std::vector<Pair> log = {
      {{242}, {0, 0x87, 0xD6, 0x12}},  // 1234567
      {{241}, Bytes{0} + Text("PEL-3 v2.1")},
      CoinId(1, "EU100A"),
      CoinId(2, "DK2K0A"),
      CoinId(4, "eu050a"),  // compared in upper case
      CoinId(5, "......"),  // an empty channel stays as it was
      {{229}, {0, 0}},
      {{229}, {0}, 0},  // unanswered
  };
  // The {0, 0} reply above has set the counter to 0, so these eleven pairs arrive as replies with
  // counters 5, 10 and 11, each announcing exactly the pairs it holds.
  for (const Pair& p :
       Buffers({{0, 6}, {3, 1}, {3, 2}, {1, 1}, {0, 1}, {0, 1}, {0, 1}, {4, 1}, {5, 1}, {2, 1}, {0, 200}}, counter))
    log.push_back(p);
  golden("bulk_identity", logFile("bulk.log", LogText(log)));
}

TEST_F(PelicanoTest, DefaultCoinTableAndBufferCounters) {
  // No 184 exchange appears, so no coin names come from the log. The counter steps are 7, 245, 2
  // and 0. Pairs that must not count use channels of their own, 7, 9 and 16, so a wrong count
  // shows up in the golden report.
  const std::vector<Pair> log = {
      {{229}, {0, 2, 1, 1, 1, 1}},                                // first reply: its two pairs
      {{229}, {0, 9, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 7, 1, 7, 1}},  // 7 new, 5 taken
      {{229}, {0, 254, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1}},            // 5 taken
      {{229}, {0, 1, 8, 1, 8, 1, 9, 1, 9, 1, 9, 1}},              // from 254 to 1: 2 new
      {{229}, {0, 1, 16, 1}},                                     // unchanged counter: nothing
  };
  golden("bulk_default", logFile("bulk.log", LogText(log)));
}

TEST_F(PelicanoTest, BinaryReadingLoop) {
  // With the 11-byte header the command record is 12 bytes and the response 15. The orphan
  // response of two bytes is therefore 13 bytes of garbage, and the cut at 30 leaves 3 bytes of
  // the last command after a complete exchange of 27.
  const Bytes c{242}, r{0, 0x87, 0xD6, 0x12};
  const struct {
    const char* name;
    std::string log;
    bool serie;
    int timeOuts, garbage;
  } cases[] = {
      {"last response ends the file", BinaryLog(true).CR(1, c, r, 6).bytes(), true, 0, 0},
      {"command replaced by the next one", BinaryLog(true).C(1, {229, 0}).CR(2, c, r, 6).bytes(), true, 1, 0},
      {"response without command: byte by byte", BinaryLog(true).R(1, {0, 5}, 6).CR(2, c, r, 6).bytes(), true, 0, 13},
      {"garbage between", BinaryLog(true).CR(1, c, r, 6).Raw("abc").CR(2, c, r, 6).bytes(), true, 0, 3},
      {"record past the end", BinaryLog(true).CR(1, c, r, 6).C(2, c).bytes().substr(0, 30), true, 0, 0},
  };
  for (const auto& k : cases) {
    const std::string full = report(logFile("bulk.bin", k.log), true);
    // Searching backwards from position 0 only matches at the start, so the serial number must be
    // the first line. Its bytes 0x87 0xD6 0x12 are 1234567, low byte first.
    EXPECT_EQ(full.rfind("Serial Number 00101123/0045/0067\n", 0) == 0, k.serie) << k.name << "\n" << full;
    EXPECT_EQ(full.find("Comunication TimeOut") != std::string::npos, k.timeOuts > 0) << k.name << "\n" << full;
    EXPECT_EQ(full.find("Garbage Bytes " + std::to_string(k.garbage) + "\n") != std::string::npos, k.garbage > 0)
        << k.name << "\n"
        << full;
  }
}

TEST_F(PelicanoTest, SimplifiedThresholds) {
  // With 100 coins the counts read as percentages: 11 disc events give the advice and 10 do not, 6
  // rejects or sensor events do and 5 do not. Without coins a single disc event or reject is
  // enough.
  const struct {
    int coins, disc, rejects, sensor;
    bool withDisc, withReject, withSensor;
  } cases[] = {
      {100, 11, 6, 6, true, true, true},
      {100, 10, 5, 5, false, false, false},
      {0, 1, 1, 0, true, true, false},
  };
  for (const auto& k : cases) {
    std::vector<std::pair<uint8_t, uint8_t>> pairs;
    for (int i = 0; i < k.coins; ++i) pairs.push_back({uint8_t(i % 10 + 1), 1});  // channels 1 to 10
    for (int i = 0; i < 7; ++i) pairs.push_back({12, 1});                         // channel 12: not counted
    // Both codes count towards the same advice: 11 events are six of 119 and five of 117, and
    // neither reaches 11 alone.
    for (int i = 0; i < k.disc; ++i) pairs.push_back({0, uint8_t(i % 2 ? 117 : 119)});
    for (int i = 0; i < k.rejects; ++i) pairs.push_back({0, 1});
    for (int i = 0; i < k.sensor; ++i) pairs.push_back({0, 6});
    // Each case starts a new log with a new counter. The largest has 130 pairs in 26 replies, so
    // the counter does not wrap.
    int counter = 0;
    const std::string lumo = report(logFile("bulk.log", LogText(Buffers(pairs, counter))), false);
    EXPECT_EQ(lumo.find(" Diskmotor Overcurrent.\n") != std::string::npos, k.withDisc) << lumo;
    EXPECT_EQ(lumo.find(" Coins Rejected.\n\t\tTry cleaning.\n") != std::string::npos, k.withReject) << lumo;
    EXPECT_EQ(lumo.find(" Credit sensor timeout.\n") != std::string::npos, k.withSensor) << lumo;
    // The total is a field seven wide; counting channel 12 as well would give 107 instead of 100.
    EXPECT_NE(lumo.find("Total" + FormataNum(k.coins, 7) + "\n"), std::string::npos) << lumo;
  }
  int counter = 0;
  // One coin is enough to set the events against. The six pairs of code 14 straddle two replies,
  // one in the first and five in the second, and the last pair travels alone in a third.
  golden("bulk_advice",
         logFile("bulk.log",
                 LogText(Buffers(
                     {{1, 1}, {0, 117}, {0, 29}, {0, 30}, {0, 14}, {0, 14}, {0, 14}, {0, 14}, {0, 14}, {0, 14}, {0, 1}},
                     counter))));
}

TEST_F(PelicanoTest, UnreadableFile) {
  // A file that cannot be opened still gives a report, with its headings and a total of zero.
  EXPECT_EQ(report((env.root() / "missing.log").string(), true), "Events...\nCoins...\n      ======\nTotal      0\n");
}

}  // namespace
}  // namespace logscope::fixtures
