// Golden reports of the NV11 note recycler decoder, one small log per
// behaviour.
#include <gtest/gtest.h>

#include "DecoderTest.h"
#include "loganalyser/decoders/NV11.h"

namespace logscope::fixtures {
namespace {

constexpr uint8_t OK = 0xF0;

struct Pair {
  Bytes request, reply;
  int status = 3;
};

Pair Poll(const Bytes& events) { return {{0x07}, Bytes{OK} + events}; }
Pair NoResponse() { return {{0x07}, {}, 0}; }

// SETUP REQUEST answer with channels of the given values (x 100 cents) in
// euros.
Pair SetupRequest(const std::string& firmware, int version, std::initializer_list<uint8_t> values) {
  const int n = static_cast<int>(values.size());
  Bytes b = Bytes{OK, 0x07} + Text(firmware) + Text("EUR") + Bytes{0, 0, 1, uint8_t(n)} + Bytes(size_t(2 * n), 1) +
            Bytes{0, 0, 100, uint8_t(version)};
  for (int i = 0; i < n; ++i) b = b + Text("EUR");
  for (uint8_t v : values) b = b + LE32(v);
  return {{0x05}, b};
}

std::string LogText(const std::vector<Pair>& pairs) {
  std::string t;
  int64_t tick = 5000;
  for (const Pair& p : pairs) {
    t += "Tillwarden NV11\r\n" + sspLine(tick, p.request) + "\r\n" + sspLine(tick + 20, p.reply, p.status) + "\r\n";
    tick += 200;
  }
  return t;
}

class NV11Test : public DecoderTest<NV11> {};

TEST_F(NV11Test, IdentityAndErrors) {
  golden("nv11_identity",
         logFile("nf.log", LogText({
                               NoResponse(),
                               NoResponse(),
                               NoResponse(),
                               Poll({}),
                               NoResponse(),
                               NoResponse(),                  // two runs
                               {{0x5C, 0x01}, {0xF5, 0x04}},  // must be emptied
                               {{0x5C, 0x01}, {0xF5, 0x03}},  // any other refusal counts at 0xF5
                               {{0x07}, {0xF2}},
                               {{0x17}, {OK, 0x06}},
                               {{0x0C}, {OK, 0x00, 0x00, 0x0C, 0x35}},        // 3125
                               {{0x0C}, {OK, 0x00, 0x00, 0x00, 0x0C}},        // 12 occurs inside 3125
                               {{0x0C, 0x01}, {OK, 0x00, 0x00, 0x00, 0x63}},  // the payout's
                               SetupRequest("0100", 4, {}),
                               SetupRequest("0200", 4, {}),
                               SetupRequest("0200", 4, {}),
                               SetupRequest("0100", 4, {}),
                               {{0x21}, Bytes{OK} + Text("DS000123")},
                               {{0x4F}, {OK, 0, 0, 0, 7, 9}},
                               {{0x58}, Bytes{OK, 0} + LE32(1) + LE32(2) + LE32(3) + LE32(4) + LE32(5)},
                               Poll({0xEE, 0x03}),  // no channel table: the channel number is the value
                           })));
}

TEST_F(NV11Test, EventsNotesAndDeviation) {
  const std::vector<Pair> log = {
      SetupRequest("0312", 6, {5, 10, 20}),
      {{0x41}, {OK, 3, 1, 1, 2}},
      {{0x41}, {OK, 1, 3}},  // the initial stock is taken once
      Poll({0xEE, 0x01, 0xDB}),
      Poll({0xEC}),
      Poll({0xEE, 0x02, 0xEB}),
      Poll({0xDA, 0, 0, 0, 0, 0}),
      Poll({0xD2, 0, 1, 0, 0, 0, 0xE8}),
      Poll({0xDA, 0, 0, 0, 0, 0, 0xC9, 0, 2, 0, 0, 0, 0xE8}),  // to the cash box while dispensing: Pay2Stack
      Poll({0xD2, 0, 1, 0, 0, 0}),                             // not followed by Disabled: double dispensed
      Poll({0xE9, 0xE9, 0xF1, 0xE9}),                          // the latch counts again after a reset
  };
  golden("nv11_events", logFile("nf.log", LogText(log)));
  // The binary form decodes the same; bytes between exchanges are garbage.
  BinaryLog binary;
  for (const Pair& p : log) binary.CR(1000, p.request, p.reply, p.status).Raw("xx");
  EXPECT_EQ(report(logFile("nf.bin", binary.bytes()), true),
            report(logFile("nf.log", LogText(log)), true) + "Garbage Bytes " + std::to_string(2 * log.size()) + "\n");
}

TEST_F(NV11Test, SimplifiedAdvice) {
  const struct {
    int rejects;
    bool message;
  } cases[] = {{4, true}, {3, false}};  // of 20 credits: 20% gives the message, 15% does not
  for (const auto& k : cases) {
    std::vector<Pair> log = {{{0x17}, {OK, 0x01}}};
    for (int i = 0; i < 20; ++i) {
      if (i < k.rejects) log.push_back(Poll({0xEC}));
      log.push_back(Poll({0xEE, 0x01}));
    }
    log.push_back(Poll({0xD5, 0, 0, 0, 0, 0, 0xE9, 0xCF}));
    golden("nv11_advice_" + std::to_string(k.rejects), logFile("nf.log", LogText(log)));
  }
}

TEST_F(NV11Test, UnreadableFile) {
  const std::string emptyReport =
      "Errors...\nEvents...\nInitial Notes...\nFinal Notes...\nNotes inserted...\nNotes dispensed...\n"
      "Notes to CashBox...\n \n\tDeviation      0,00\n";
  EXPECT_EQ(report((env.root() / "missing.log").string(), true), emptyReport);
  EXPECT_EQ(report(env.root().string(), true), emptyReport);
}

}  // namespace
}  // namespace logscope::fixtures
