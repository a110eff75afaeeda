// Golden reports of the SCR note recycler decoder, one small log per
// behaviour, in the text form and the binary form.
#include <gtest/gtest.h>

#include <algorithm>

#include "DecoderTest.h"
#include "loganalyser/decoders/SCR.h"

namespace logscope::fixtures {
namespace {

struct Pair {
  Bytes request, reply;
  int status = 5;
};

// `text` written into `b` at `pos`, growing it as needed.
Bytes Write(Bytes b, size_t pos, const std::string& text) {
  if (b.size() < pos + text.size()) b.resize(pos + text.size());
  std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(pos));
  return b;
}

// Identity texts come in fields padded with zero bytes.
Pair identity(int which, const std::string& text) {
  return {{0x62, 0, 0, uint8_t(which)}, Write(Bytes(21, 0), 1, text)};
}
// A level reply: count at byte 10, the index it answers at byte 12, the note at 13.
Pair Level(int index, int count, const std::string& note, int replyIndex = -1) {
  Bytes r = Write(Bytes(13, 0), 13, note);
  r[0] = 0x73;
  r[10] = uint8_t(count);
  r[12] = uint8_t(replyIndex < 0 ? index : replyIndex);
  return {{0x72, 0x13, 0, 0, 0, uint8_t(index)}, r};
}
// A status reply of type 0x72: stored, credited and dispensed bits, the note at 11.
Pair State72(uint8_t b2, uint8_t b8, uint8_t b9, const std::string& note) {
  Bytes r = Write(Bytes(11, 0), 11, note);
  r[0] = 0x72;
  r[2] = b2;
  r[8] = b8;
  r[9] = b9;
  return {{0x73, 0x15}, r};
}
// A status reply of type 0x22 to any other command: rejected, jam, failure, bill path, power-up.
Pair State22(uint8_t b2, uint8_t b3) { return {{0x10}, {0x23, 0, b2, b3}}; }
Pair NoResponse() { return {{0x10}, {}, 1}; }

std::string Text(const std::vector<Pair>& pairs) {
  std::string t = "log of the recycler\r\n";
  int64_t tick = 1000;
  for (const Pair& p : pairs) {
    t += "SCR: exchange\r\n" + sspLine(tick, p.request) + "\r\n" + sspLine(tick + 50, p.reply) + " =" +
         std::to_string(p.status) + "\r\n";
    tick += 100;
  }
  return t;
}

std::string Binary(const std::vector<Pair>& pairs) {
  BinaryLog log;
  int64_t tick = 1000;
  for (const Pair& p : pairs) log.CR(tick += 100, p.request, p.reply, p.status);
  return log.bytes();
}

class SCRTest : public DecoderTest<SCR> {};

TEST_F(SCRTest, IdentityFirmwareAndCycles) {
  Pair cycles{{0x62, 0, 0, 10}, Bytes(81, 0)};
  cycles.reply[0] = 0x22;
  cycles.reply[56] = 1;  // 1
  cycles.reply[63] = 2;  // 2 x 16
  cycles.reply[71] = 3;  // 3 x 16
  cycles.reply[73] = 1;  // 16^7: 268435537 in all
  golden("scr_identity", logFile("scr.log", Text({identity(4, "SCR-100"), identity(5, "A12"), identity(5, "B7"),
                                                  identity(5, "A1"),  // occurs inside "A12"
                                                  identity(7, "FW1.02.03"), identity(9, "DB12"), cycles})));
}

TEST_F(SCRTest, NoteStocksInBothForms) {
  const std::string e50 = "EUR005+01", e100 = "EUR001+02", zero = "EUR005-01";
  const std::vector<Pair> log = {
      Level(1, 3, e50),              // initial 3 x 50,00
      Level(2, 0, e100),             // count 0: no initial entry
      Level(1, 9, e50, 7),           // another index answers: initial levels end
      Level(2, 4, e100),             // after the end: final only
      State72(0x14, 0x08, 0, e50),   // stored in the recycler and credited
      State72(0x04, 0, 0, e50),      // credited again before the next stored note: not counted
      State72(0x14, 0x00, 0, e100),  // stacked and credited
      State72(0, 0, 0x01, e100),     // dispensed
      State72(0, 0, 0x08, e50),      // missing note report
      State72(0x10, 0, 0, zero),     // exponent -01: a note of value 0 stacked
  };
  const std::string text = logFile("scr.log", Text(log));
  golden("scr_notes", text);
  EXPECT_EQ(report(logFile("scr.bin", Binary(log)), true), report(text, true));
}

TEST_F(SCRTest, RejectionsJamsFailuresAndTimeOuts) {
  std::vector<Pair> log;
  for (int i = 0; i < 50; ++i) log.push_back(State72(0x14, 0x08, 0, "EUR005+00"));
  for (int i = 0; i < 7; ++i) log.push_back(State22(0x02, 0));                      // 7 of 50: 14%
  for (uint8_t b2 : {0x04, 0x04, 0x04, 0x00, 0x04}) log.push_back(State22(b2, 0));  // two jams
  for (uint8_t b3 : {0x45, 0x45, 0x00, 0x01}) log.push_back(State22(0, b3));  // failure, path opened, two power-ups
  log.push_back(NoResponse());
  log.push_back(NoResponse());
  log.push_back({{0x72, 0x1A}, {0x72, 0, 0, 0, 0, 0, 0, 0, 2, 0, 5, 0, 0, 0, 0}});  // missing: type 1 two, type 3 five
  golden("scr_errors", logFile("scr.log", Text(log)));
  EXPECT_NE(report(logFile("scr1.log", Text({State22(0x02, 0)})), true).find("\n\t   1 Notes rejected.\n"),
            std::string::npos);
}

TEST_F(SCRTest, BinaryReadingLoop) {
  BinaryLog one;
  one.CR(1, State72(0x04, 0, 0, "EUR005+01").request, State72(0x04, 0, 0, "EUR005+01").reply, 5);
  const std::string cr = one.bytes(), c = cr.substr(0, 13), r = cr.substr(13);
  const struct {
    const char* name;
    std::string log;
    bool credit;
    int garbage;
  } cases[] = {
      {"last reply ends the file", cr, true, 0},
      {"garbage between exchanges", cr + "\x01xyz\x02" + cr, true, 5},
      {"command followed by a command", c + cr, true, 0},
      {"reply without command", r + cr, true, 0},
      // the command's first byte, then each of its 12 other bytes (none is C or R)
      {"command at the very end", cr + BinaryLog().C(0, {0x10, 0x20}).bytes(), true, 13},
      {"reply cut short", c + r.substr(0, r.size() - 1), false, 0},
      {"reply header cut short", c + r.substr(0, 10), false, 0},
  };
  for (const auto& k : cases) {
    std::string final = "Credited Notes...\n";
    if (k.credit) final += "\t   1  50,00 EUR\n";
    if (k.garbage > 0) final += "Garbage Bytes " + std::to_string(k.garbage) + "\n";
    const std::string full = report(logFile("scr.bin", k.log), true);
    ASSERT_GE(full.size(), final.size()) << k.name;
    EXPECT_EQ(full.substr(full.size() - final.size()), final) << k.name << "\n" << full;
  }
}

TEST_F(SCRTest, NothingToDecode) {
  const std::string emptyReport =
      "Events...\n \nInitial Notes...\nRecicled Notes...\nStacked Notes...\nDispensed Notes...\nFinal "
      "Notes...\nCredited Notes...\n";
  const std::string lowerCase =
      "scr: lower case is not an exchange\n" + sspLine(1, {0x22}) + "\n" + sspLine(2, {0x23, 0, 2}) + " =5\n";
  EXPECT_EQ(report(logFile("scr.log", lowerCase), true), emptyReport);
  EXPECT_EQ(report(logFile("empty.log", ""), true), emptyReport);
  EXPECT_EQ(report((env.root() / "missing.log").string(), true), emptyReport);
  // the end of the file inside an exchange ends the reading quietly
  EXPECT_EQ(report(logFile("cut.log", "SCR:\n" + sspLine(1, {0x22})), true), emptyReport);
}

}  // namespace
}  // namespace logscope::fixtures
