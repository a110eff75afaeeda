// Golden reports of the CLS coin recycler decoder, one small log per
// behaviour, in the ccTalk text form and the binary form.
#include <gtest/gtest.h>

#include "DecoderTest.h"
#include "loganalyser/decoders/CLS.h"

namespace logscope::fixtures {
namespace {

constexpr uint8_t ACK = 0;

struct Pair {
  int64_t tick;
  Bytes request, reply;
  int status = 6;
};

// A coin table entry: value (cents) and currency; byte 17 tells a named entry.
Pair Entry(int64_t tick, int k, int cents) {
  return {tick, {255, 15, 1, uint8_t(k)}, Bytes{ACK, uint8_t(cents >> 8), uint8_t(cents)} + Text("EUR") + Bytes{1}};
}
// An event buffer reply: counter, then the pairs newest first.
Pair Buffer(int64_t tick, int sub, int counter, const Bytes& pairs) {
  return {tick, {255, uint8_t(sub)}, Bytes{ACK, uint8_t(counter)} + pairs};
}
Pair Estat(int64_t tick, int s) { return {tick, {255, 7}, {ACK, uint8_t(s), 0}}; }
Pair Refused(const Bytes& request) { return {0, request, {5}}; }

// Fields "label,command,response", the response's outcome after "#".
std::string LogText(const std::vector<Pair>& pairs) {
  std::string t;
  for (const Pair& p : pairs)
    t +=
        "CLS," + sspLine(p.tick, p.request) + "," + sspLine(p.tick, p.reply) + " #" + std::to_string(p.status) + "\r\n";
  return t;
}
std::string LogBin(const std::vector<Pair>& pairs) {
  BinaryLog log(true);
  for (const Pair& p : pairs) log.CR(p.tick, p.request, p.reply, p.status);
  return log.bytes();
}

class CLSTest : public DecoderTest<CLS> {};

TEST_F(CLSTest, SerialNumberChoice) {
  const Pair text{0, {242}, Bytes{ACK} + Text("CLS00012345")},
      firmware{0, {241}, Bytes{ACK} + Text("V1.4.2") + Bytes(29, ' ')};
  const struct {
    const char* name;
    std::vector<Pair> log;
    const char* first;
  } cases[] = {
      {"digits all zero: the text serial",
       {text, {0, {255, 79}, {ACK, 0, 0, 0, 0, 0, 0x12, 0x34, 0x56, 0x78}}},
       "Serial Number CLS00012345"},
      {"digits: the digit serial",
       {text, {0, {255, 79}, {ACK, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34, 0x56, 0x78}}},
       "Serial Number 1234567890-1234-5678"},
      {"no digit serial", {text, firmware}, "Serial Number CLS00012345"},
      {"sub-command 52", {{0, {255, 52}, Bytes{ACK} + Text("ABCDEFGHIJK")}}, "Serial Number ABCDEFGHIJK"},
  };
  for (const auto& k : cases) {
    const std::string full = report(logFile("cls.log", LogText(k.log)), true);
    EXPECT_EQ(full.substr(0, full.find('\n')), k.first) << k.name;
  }
  EXPECT_NE(report(logFile("cls.log", LogText({text, firmware})), true)
                .find("\nFirmWare V1.4.2" + std::string(29, ' ') + "\n"),
            std::string::npos);
}

TEST_F(CLSTest, CoinsHoppersAndDispensing) {
  golden("cls_coins",
         logFile("cls.log", LogText({
                                Entry(1000, 0, 10),
                                Entry(1000, 1, 50),
                                Entry(1000, 2, 100),
                                {1100, {255, 16, 1, 1}, {ACK, 0, 50}},   // hopper 1 holds entry 1
                                {1100, {255, 16, 1, 2}, {ACK, 0, 100}},  // hopper 2 holds entry 2
                                {1200, {255, 21, 1, 1}, {ACK, 0, 20}},   // levels: initial and final
                                {1200, {255, 21, 1, 2}, {ACK, 0, 7}},
                                {1300, {255, 21, 1, 1}, {ACK, 0, 25}},   // final only
                                Buffer(1400, 8, 2, {0x41, 0, 0x40, 0}),  // a coin of entry 0, then one of entry 1
                                Buffer(1500, 9, 1, {0x20, 5}),           // five coins paid by hopper 2
                                Buffer(1600, 9, 2, {0x21, 5, 0x20, 5}),  // only the newest pair is new: listed
                                {9000, {255, 26}, {ACK}},
                                {10000, {255, 14, 2, 1}, {ACK}},
                                Estat(14500, 3),  // dispensing took 4,5 s
                                Estat(15000, 3),
                                Estat(15100, 14),
                                Estat(15200, 14),
                                Estat(15300, 3),
                                Estat(15400, 22),
                            })));
}

TEST_F(CLSTest, EventBuffersAndErrors) {
  Bytes twenty;
  for (int i = 0; i < 20; ++i) twenty = twenty + Bytes{0x40, 0};
  Bytes rejects;
  for (int i = 0; i < 20; ++i) rejects = rejects + Bytes{0xC2, 0};
  golden("cls_events",
         logFile("cls.log",
                 LogText({
                     Buffer(1000, 8, 57, twenty),                          // first reply: 20 pairs
                     Buffer(1100, 8, 60, {0xC2, 0x05, 0x70, 5, 0x91, 3}),  // 3 pairs, oldest first: 2 coins unexpected
                     Buffer(1200, 8, 250, rejects),                        // at most 20
                     Buffer(1300, 8, 3,
                            Bytes{0x55, 1, 0x20, 0x15, 0x20, 0x40, 0x81, 0x81, 0x10, 0, 0x75, 9, 0x72, 1, 0x91,
                                  4}),                  // 8 pairs
                     {1400, {229}, {ACK, 4, 0x43, 0}},  // the acceptor buffer by its ccTalk header
                     Buffer(1500, 25, 5, {0x0C, 0x65, 0x0C, 0x66, 0x8C, 0x66, 0x89, 1, 0x00, 0x13}),  // newest first
                     Refused({255, 16, 1, 3}),  // hopper 3 missing
                     Refused({255, 7}),
                     Refused({1, 33}),  // refusals that are no NACK
                     Refused({254, 0, 0}),
                     Refused({255, 40}),  // two NACKs
                     {1600, {255, 7}, {}, 0},
                 })));
}

TEST_F(CLSTest, CoinTableReadAheadInBinaryLogs) {
  const std::vector<Pair> log = {
      Buffer(1000, 8, 1, {0x41, 0}), {1100, {254}, {ACK}}, Entry(1200, 0, 10), Entry(1300, 1, 50)};
  // The binary log's coin table is read before decoding: the coin is worth 0,50.
  EXPECT_NE(report(logFile("cls.bin", LogBin(log)), true).find("Coins added ...\n\t   1   0,50 EUR\n"),
            std::string::npos);
  // The table is found wherever it lies against the steps of the search for it.
  const std::string opening = LogBin({log[0], log[1]}), table = LogBin({log[2], log[3]});
  for (size_t n = 0; n < 70; ++n)
    EXPECT_NE(report(logFile("cls3.bin", opening + std::string(100 + n, 'x') + table + std::string(100, 'x')), true)
                  .find("Coins added ...\n\t   1   0,50 EUR\n"),
              std::string::npos)
        << 100 + n << " bytes before the table";
  // A reply whose bytes look like a request from inside it does not start the table, nor hide the real one.
  std::vector<Pair> lookAlike = log;
  lookAlike.insert(lookAlike.begin() + 1, {1050, {254}, {ACK, 'C', 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 255, 15, 1, 1}});
  EXPECT_NE(report(logFile("cls2.bin", LogBin(lookAlike)), true).find("Coins added ...\n\t   1   0,50 EUR\n"),
            std::string::npos);
  // The text form learns the table only when it comes: the coin keeps its entry number as value, listed nowhere.
  EXPECT_NE(report(logFile("cls.log", LogText(log)), true).find("Coins added ...\nDispensed Coins...\n"),
            std::string::npos);
  // Without entry 1 named, the euro table is used; a coin of entry 2 booked as 2 CHANNEL sits under the 0,02 entry.
  golden("cls_default_table", logFile("cls.log", LogText({Buffer(1000, 8, 3, {0x42, 0, 0x43, 0, 0x45, 0})})));
}

TEST_F(CLSTest, BinaryReadingLoop) {
  const Pair serie{0, {242}, Bytes{ACK} + Text("SERIAL12345")};
  BinaryLog one(true);
  one.CR(0, serie.request, serie.reply, 6);
  const std::string cr = one.bytes(), c = cr.substr(0, 12), r = cr.substr(12);
  const std::string cut = BinaryLog(true).C(0, {254, 1, 2, 3}).bytes().substr(0, 14);
  const struct {
    const char* name;
    std::string log;
    bool serie;
    int garbage;
  } cases[] = {
      {"last response ends the file", cr, true, 0},
      {"command followed by a command", c + cr, true, 0},
      {"response without command", r + cr, true, 0},
      {"garbage between exchanges", cr + "xyz" + cr, true, 3},
      {"command cut off: its whole length", cr + cut, true, 15},
      {"response cut off", c + r.substr(0, r.size() - 1), false, 0},
  };
  for (const auto& k : cases) {
    const std::string full = report(logFile("cls.bin", k.log), true);
    EXPECT_EQ(full.rfind("Serial Number SERIAL12345\n", 0) == 0, k.serie) << k.name << "\n" << full;
    const std::string garbage = "Garbage Bytes " + std::to_string(k.garbage) + "\n";
    EXPECT_EQ(full.size() > garbage.size() && full.substr(full.size() - garbage.size()) == garbage, k.garbage > 0)
        << k.name << "\n"
        << full;
  }
}

TEST_F(CLSTest, RejectionAdvice) {
  for (int rejected : {11, 10}) {  // of 200 coins: 5,5% gives the advice, exactly 5% does not
    std::vector<Pair> log;
    for (int i = 1; i <= 10; ++i) {
      Bytes pairs;
      for (int j = 0; j < 20; ++j) pairs = pairs + Bytes{0x40, 0};
      log.push_back(Buffer(1000 + i, 8, 20 * i, pairs));
    }
    Bytes rejects;
    for (int j = 0; j < rejected; ++j) rejects = rejects + Bytes{0xC0, 0};
    log.push_back(Buffer(5000, 8, 200 + rejected, rejects));
    const std::string lumo = report(logFile("cls.log", LogText(log)), false);
    EXPECT_EQ(lumo.find("\t  11 Coins Rejected.\n\t\tTry cleaning.\n") != std::string::npos, rejected == 11) << lumo;
  }
}

TEST_F(CLSTest, UnreadableFile) {
  const std::string emptyReport =
      "Comandes...\n\nErrors...\nInitial Coins...\nCoins added ...\nDispensed Coins...\nFinal Coins...\n";
  EXPECT_EQ(report((env.root() / "missing.log").string(), true), emptyReport);
  EXPECT_EQ(report(logFile("cut.log", "CLS,12:00:00-1 0xFE"), true), emptyReport);  // the end inside a group
}

}  // namespace
}  // namespace logscope::fixtures
