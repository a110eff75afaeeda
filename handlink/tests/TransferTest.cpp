/*
 * Drives the menu table, menu layer, memory dump and journal transfers against a simulated access
 * point. A test gives RingAccessPoint a responder that turns a sent frame into replies, calls the
 * transfer function, and then checks its results against the frames the access point recorded.
 * Small builders make the menu texts, packed records and reply blocks, and TestEnvironment holds
 * the files behind the C: paths. The menu tables live outside the tests and are reached through
 * ApMenu(), so each table test loads its own text before it sends anything.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "handlink/core/Journal.h"
#include "handlink/core/Library.h"
#include "handlink/core/MemoryDump.h"
#include "handlink/core/MenuDatabase.h"
#include "handlink/core/MenuTransfer.h"
#include "handlink/core/Messages.h"
#include "handlink/tests/RingAccessPoint.h"
#include "testsupport/TestEnvironment.h"

namespace handlink {
namespace {

using testing::RingAccessPoint;
using testing::SimFrame;
using testing::SimReply;

// Acknowledges whatever frame it is given. Responders that stay silent on one packet pass the
// others on to it.
std::vector<SimReply> ack(const SimFrame&) { return {SimReply{kApCmdAck, 0, {}}}; }

// Numbers start at 1, each record ends in a semicolon and a colon closes the text: menuOf("D", 2)
// gives D1|X;D2|X;:
std::string menuOf(const std::string& letter, int count, const std::string& rest = "|X") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += letter + std::to_string(i) + rest + ";";
  return text + ":";
}

// A menu frame reduced to what the tests compare. In the expected lists kind is 1 for a table's
// first packet, 2 for a later one and 0 for the packet that ends the whole transfer.
struct Packet {
  uint32_t kind;
  size_t bytes;
  bool operator==(const Packet&) const = default;
};

// Keeps the sending order and drops frames with any other command, so the expected lists hold menu
// packets alone.
std::vector<Packet> packets(const std::vector<SimFrame>& frames) {
  std::vector<Packet> out;
  for (const SimFrame& f : frames) {
    if (f.command() == kApCmdMenu) out.push_back({f.value(), f.payload.size()});
  }
  return out;
}

TEST(TableTransfer, ThirtyDepartmentsInOneCall) {
  ASSERT_TRUE(ApLoadMenuText(menuOf("D", 30)));
  RingAccessPoint ap(ack);
  EXPECT_EQ(ApSendDataBase(kApTagDefault), 100);
  // A department takes 23 bytes: 22 of them fill 506 bytes and the other 8 go in a second packet
  // of 184.
  EXPECT_EQ(packets(ap.frames()), (std::vector<Packet>{{1, 22 * 23}, {0, 8 * 23}}));
  EXPECT_EQ(ap.frames()[0].tag(), "5");
}

TEST(TableTransfer, FortyOneItemsInTwoCalls) {
  ASSERT_TRUE(ApLoadMenuText(menuOf("P", 41, "|X|1")));
  RingAccessPoint ap(ack);
  // The first call ends after five packets of 8 items, 40 of 41 records, and integer division
  // makes that 97.
  EXPECT_EQ(ApSendDataBase(kApTagDefault), 40 * 100 / 41);
  EXPECT_EQ(ApSendDataBase(kApTagDefault), 100);
  // An item takes 59 bytes, so 8 make 472. The kinds run on across the two calls: the second
  // call's lone item is marked 0, not 1.
  EXPECT_EQ(packets(ap.frames()), (std::vector<Packet>{{1, 472}, {2, 472}, {2, 472}, {2, 472}, {2, 472}, {0, 59}}));
}

TEST(TableTransfer, EveryTableInTurnAndTheSettingsRecordAlone) {
  // Two Y records fill one settings record: it is counted once, so its
  // packet completes the transfer.
  ASSERT_TRUE(ApLoadMenuText("D1|Bar;I2|Set|1|C1|C2;Y1|S|1|1|1;Y2|T|2|2|2;:"));
  // One department, one item, its two links and one settings record make 5.
  EXPECT_EQ(ApMenu().totalRecords, 5);
  RingAccessPoint ap(ack);
  int calls = 0;
  uint8_t progress = 0;
  // The limit of 20 calls turns a transfer that never reaches 100 into a failed check rather than
  // an endless loop.
  while (progress != 100 && calls < 20) {
    progress = ApSendDataBase(kApTagDefault);
    ++calls;
  }
  EXPECT_EQ(calls, 4);  // the empty tables are passed over
  // In order: one department of 23 bytes, one item of 59, two links of 6 each, and the settings
  // record of 511. Only the last packet of the transfer has kind 0; the tables before it end with
  // kind 1 because they fit in one packet.
  EXPECT_EQ(packets(ap.frames()), (std::vector<Packet>{{1, 23}, {1, 59}, {1, 12}, {0, 511}}));
  // A finished transfer goes on answering 100 and sends no further packet, as the unchanged count
  // shows.
  EXPECT_EQ(ApSendDataBase(kApTagDefault), 100);
  EXPECT_EQ(packets(ap.frames()).size(), 4u);
}

TEST(TableTransfer, LinksGoEightyFivePerPacket) {
  std::string text = "I1|Set|1";
  for (int l = 0; l < 100; ++l) text += "|C" + std::to_string(l);
  ASSERT_TRUE(ApLoadMenuText(text + ";:"));
  RingAccessPoint ap(ack);
  while (ApSendDataBase(kApTagDefault) != 100) {
  }
  // The 100 links are split into 85 (510 bytes) and 15 (90 bytes). The item before them is a table
  // of its own, so the links start again with kind 1.
  EXPECT_EQ(packets(ap.frames()), (std::vector<Packet>{{1, 59}, {1, 85 * 6}, {0, 15 * 6}}));
}

TEST(TableTransfer, RetriesAndResumeAfterAFailure) {
  ASSERT_TRUE(ApLoadMenuText(menuOf("P", 41, "|X|1")));
  // The second packet is answered only at its seventh send.
  std::map<size_t, int> sends;
  // The first payload byte is the number of the packet's first record: with 8 items a packet, the
  // second packet starts at 9 and the third at 17. The count is raised before the comparison, so
  // sends of the other packets are counted too.
  RingAccessPoint ap([&](const SimFrame& frame) {
    const size_t first = frame.payload[0];
    return ++sends[first] < 7 && first == 9 ? std::vector<SimReply>{} : ack(frame);
  });
  EXPECT_EQ(ApSendDataBase(kApTagDefault), 97);
  // Six sends stay unanswered and the seventh gets its acknowledgement, so the call still
  // completes its five packets.
  EXPECT_EQ(sends[9], 7);
  EXPECT_EQ(ApMenu().sentRecords, 40);

  // Reload; the third packet is never answered: 0, and what was acknowledged
  // is neither sent nor counted again.
  ASSERT_TRUE(ApLoadMenuText(menuOf("P", 41, "|X|1")));
  ap.setResponder([](const SimFrame& frame) { return frame.payload[0] == 17 ? std::vector<SimReply>{} : ack(frame); });
  EXPECT_EQ(ApSendDataBase(kApTagDefault), 0);
  // Two packets of 8 were acknowledged before the one starting at item 17 failed.
  EXPECT_EQ(ApMenu().sentRecords, 16);
  // The access point keeps all frames since it was made; this mark separates the resumed ones from
  // those already checked.
  const size_t before = ap.frames().size();
  ap.setResponder(ack);
  EXPECT_EQ(ApSendDataBase(kApTagDefault), 100);
  const std::vector<SimFrame> all = ap.frames();
  std::vector<Packet> resumed = packets(std::vector<SimFrame>(all.begin() + static_cast<long>(before), all.end()));
  // Items 17 to 40 fill three packets and item 41 goes alone. The first of them has kind 2,
  // because the table was begun before the failure.
  EXPECT_EQ(resumed, (std::vector<Packet>{{2, 472}, {2, 472}, {2, 472}, {0, 59}}));
  EXPECT_EQ(all[before].payload[0], 17);
  EXPECT_EQ(ApMenu().sentRecords, 41);
}

// Gives each test a complete layer file of 77 records and one cut off after 10.
class MenuLayerTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string bytes;
    // Each record of 532 bytes is filled with its own number, 1 to 77, so that records can be told
    // apart in the file.
    for (int r = 1; r <= 77; ++r) bytes += std::string(532, static_cast<char>(r));
    for (int r = 0; r < 77; ++r) bytes[static_cast<size_t>(r) * 532 + 4] = 'S';  // first byte sent
    env.writeFile("drive_c/PX/CAPA.DAT", bytes);
    env.writeFile("drive_c/PX/SHORT.DAT", bytes.substr(0, 532 * 10));
  }
  testsupport::TestEnvironment env;
};

TEST_F(MenuLayerTransfer, ElevenCallsOfSevenRecords) {
  ASSERT_EQ(ApGetMenuLayer("C:\\PX\\CAPA.DAT"), 1);
  RingAccessPoint ap(ack);
  std::vector<int16_t> progress;
  for (int call = 0; call < 11; ++call) progress.push_back(ApSendMenuLayer(kApTagDefault));
  // The values agree with the next record's number times 100 over 77: after the first call 8 * 100
  // / 77 = 10, after the eighth 57 * 100 / 77 = 74. The last is 100.
  EXPECT_EQ(progress, (std::vector<int16_t>{10, 19, 28, 37, 46, 55, 64, 74, 83, 92, 100}));
  const std::vector<SimFrame>& frames = ap.frames();
  ASSERT_EQ(frames.size(), 77u);
  // The record's byte 4, the S set by SetUp, arrives at payload index 3, behind three bytes that
  // are not copied from the fill.
  EXPECT_EQ(std::vector<uint8_t>(frames[0].payload.begin(), frames[0].payload.begin() + 5),
            (std::vector<uint8_t>{1, 0, 15, 'S', 1}));
  EXPECT_EQ(frames[0].payload.size(), 516u);
  // All seven records of the first call go as kind 1, not just the first one; the last record has
  // kind 0 and those between have kind 2.
  for (size_t i = 0; i < 77; ++i) EXPECT_EQ(frames[i].value(), i < 7 ? 1u : i == 76 ? 0u : 2u) << i;
  EXPECT_EQ(frames[76].payload[0], 77);
  EXPECT_EQ(ApSendMenuLayer(kApTagDefault), 100);
  EXPECT_EQ(ap.frames().size(), 77u);
}

TEST_F(MenuLayerTransfer, UnansweredRecordAndShortFile) {
  // A file with too few records is refused with 0, just like one that does not exist.
  EXPECT_EQ(ApGetMenuLayer("C:\\PX\\SHORT.DAT"), 0);
  EXPECT_EQ(ApGetMenuLayer("C:\\PX\\NONE.DAT"), 0);
  ASSERT_EQ(ApGetMenuLayer("C:\\PX\\CAPA.DAT"), 1);
  RingAccessPoint ap(
      [](const SimFrame& frame) { return frame.payload[0] == 3 ? std::vector<SimReply>{} : ack(frame); });
  EXPECT_EQ(ApSendMenuLayer(kApTagDefault), -1);
  // Records 1 and 2 take one frame each and the unanswered record 3 is sent five times, which
  // makes 7.
  ASSERT_EQ(ap.frames().size(), 2u + 5u);
  EXPECT_EQ(ap.frames()[2].value(), 1u);
  EXPECT_EQ(ap.frames()[3].value(), 2u);  // a resent record goes as a later packet
  ap.setResponder(ack);
  EXPECT_EQ(ApSendMenuLayer(kApTagDefault), 10);  // the cursor did not move
  // The failed call is repeated from record 1, although records 1 and 2 had been acknowledged.
  EXPECT_EQ(ap.frames()[7].payload[0], 1);
}

// A dump block: `records` records of `size` bytes, each with its check value.
std::vector<uint8_t> block(size_t size, const std::map<size_t, std::vector<uint8_t>>& records, size_t count,
                           size_t badRecord = SIZE_MAX) {
  // Positions missing from the map become zero records, which carry a correct check value as well.
  // The last two bytes of a record belong to that value and overwrite whatever the map put there.
  std::vector<uint8_t> bytes;
  for (size_t r = 0; r < count; ++r) {
    std::vector<uint8_t> record(size, 0);
    auto it = records.find(r);
    if (it != records.end()) std::copy(it->second.begin(), it->second.end(), record.begin());
    const uint16_t crc = ApCrc16(static_cast<uint16_t>(size - 2), 0, record.data());
    // The value is stored low byte first. Flipping its lowest bit makes badRecord fail the check;
    // the default SIZE_MAX matches no position.
    record[size - 2] = static_cast<uint8_t>(crc ^ (r == badRecord ? 1 : 0));
    record[size - 1] = static_cast<uint8_t>(crc >> 8);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

// Lays byte runs over a zeroed record at the given offsets: {28, u16(2)} sets byte 28 to 2 and
// byte 29 to 0. Nothing checks the bounds, so each run must end within size.
std::vector<uint8_t> fields(size_t size, const std::vector<std::pair<size_t, std::vector<uint8_t>>>& parts) {
  std::vector<uint8_t> record(size, 0);
  for (const auto& [at, bytes] : parts) std::copy(bytes.begin(), bytes.end(), record.begin() + static_cast<long>(at));
  return record;
}

// No terminator is added; in a record the zero fill after the text takes that part.
std::vector<uint8_t> text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
// Low byte first, as in u32 below: u16(0x0102) gives the bytes 2, 1.
std::vector<uint8_t> u16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
std::vector<uint8_t> u32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// Picks the reply by the block number in the request and sends that number back with it. Record r
// of an area's first block is position r + 1 in the report, and the next block continues the
// count.
std::vector<SimReply> dumpAnswer(const SimFrame& frame) {
  const uint32_t b = frame.value();
  std::vector<uint8_t> payload;
  switch (b) {
    case 100:  // item 5 is record 4 of the first block
      payload = block(102,
                      {{4, fields(102, {{2, text("Agua")},
                                        {27, {1}},
                                        {28, u32(150)},
                                        {52, u16(7)},
                                        {54, u16(8)},
                                        {56, u16(9)},
                                        {61, u16(9)},
                                        {77, u16(3)}})}},
                      5);
      break;
    // The first block holds items 1 to 5, so record 3 here is 5 + 3 + 1 = 9.
    case 101:  // item 9: a composite item
      payload =
          block(102, {{3, fields(102, {{2, text("Menu")}, {22, {4}}, {27, {2}}, {52, u16(11)}, {77, u16(4)}})}}, 5);
      break;
    case 102:
      return {};  // never arrives
    case 700:
      payload = block(64, {{0, fields(64, {{2, text("Bebidas")}, {28, u16(2)}, {30, u16(5)}})}}, 8);
      break;
    // The flags 0x21 have bits 0 and 5 set, which the report shows as View All Table = 1 and
    // Manager = 1 with the four lines between them at 0.
    case 713:  // waiter 1 chains to 2, whose check value is wrong
      payload =
          block(34,
                {{0, fields(34, {{2, text("Anna")}, {22, text("12")}, {26, u16(0x21)}, {28, u16(2)}, {30, u16(7)}})},
                 {1, fields(34, {{2, text("Broken")}})}},
                15, 1);
      break;
    case 720:
      // Bit 31 is set on top of the amount 1234; the report must still print 12,34.
      payload =
          block(30, {{0, fields(30, {{2, text("Visa")}, {19, u32(1234 | 0x80000000u)}, {23, {5}}, {26, u16(1)}})}}, 17);
      break;
    // Record 0 is position 1 and its field at offset 26 names position 1 again. The stored 80 is
    // printed as 0,10, an eighth of it.
    case 732:  // a modifier whose chain loops on itself
      payload = block(32, {{0, fields(32, {{2, text("Loop")}, {22, u32(80)}, {26, u16(1)}})}}, 16);
      break;
    case 733:
      payload = block(33, {{1, fields(33, {{2, text("Hielo")}, {22, u32(20)}, {29, u16(6)}})}}, 15);
      break;
    // One 32-bit field packs three values: 30 in the low 15 bits, 20 in the next 15, and bit 30,
    // which makes the line read C rather than P. It is printed as C   10|20|30, the higher part
    // first.
    case 808:
      payload = block(
          9, {{0, fields(9, {{1, u16(10)}, {3, u32(30 | (20u << 15) | (1u << 30))}})}, {1, fields(9, {{1, u16(11)}})}},
          56);
      break;
    default:
      payload = block(9, {}, 1);
      break;
  }
  return {SimReply{kApCmdDump, b, payload}};
}

TEST(MemoryDump, BlocksAreasAndReport) {
  testsupport::TestEnvironment env;
  RingAccessPoint ap(dumpAnswer);
  // The first call names the report; calls with an empty name carry the same dump on.
  std::vector<uint8_t> progress{ApMemoryDump("C:\\DUMP.TXT")};
  EXPECT_EQ(progress[0], 3);
  // Blocks 100 to 124 take 25 frames, so block 102, which gets no answer, is asked for once and
  // then passed over. 25 of the 758 requests make the 3 percent above.
  ASSERT_EQ(ap.frames().size(), 25u);
  EXPECT_EQ(ap.frames().front().value(), 100u);
  EXPECT_EQ(ap.frames().back().value(), 124u);
  EXPECT_EQ(ap.frames().front().tag(), "XX");
  size_t modifierCall = 0;
  while (progress.back() != 100 && progress.size() < 50) {
    // Index of the first frame the next call sends, used to recognise the call that starts at
    // block 732.
    const size_t before = ap.frames().size();
    progress.push_back(ApMemoryDump(""));
    if (ap.frames()[before].value() == 732) {
      modifierCall = ap.frames().size() - before;
    }
  }
  EXPECT_EQ(progress.size(), 36u);
  EXPECT_EQ(modifierCall, 1u);  // the modifiers' one block is a call of its own
  EXPECT_EQ(ap.frames().size(), 758u);

  const std::string report = testsupport::TestEnvironment::readFile(env.driveC() / "DUMP.TXT");
  // Each part is searched for on its own, byte for byte, so line ends and column padding count
  // while the order of the parts does not.
  const std::vector<std::string> parts = {
      "********************\r\r\n1    |Bebidas             |5|2\r\r\n********************\r\r\n"
      "5      |Agua                |1|    1,50|[7,8,9]|3|9\r\r\n"
      "[+]9   |Menu                |2|      11|4|0\r\r\n"
      "\r\n_______________Condiment_______________\r\n"
      "2    |Hielo               |    0,20|6|0\r\r\n\r\n",
      "\r\n*************** Modifier ***********\r\n1    |Loop                |    0,10|0|1\r\r\n",
      "\r\n*************** Waiters ***********\r\n1    |Anna                |12                  |7|2\r\r\n"
      "\tView All Table\t\t= 1\r\r\n\tVoid\t\t\t= 0\r\r\n\tShift Price List\t= 0\r\r\n\tFinalize\t\t= 0\r\r\n"
      "\tChange Price\t\t= 0\r\r\n\tManager\t\t\t= 1\r\r\n\r\r\n\r\n*************** Payments",
      "1    |Visa                |   12,34|1|5|1|0\r\r\n",
      "\r\n*************** Link ***********\r\n1    |C   10|20|30\r\r\n2    |P   11|0|0\r\r\n\r\n",
  };
  for (const std::string& part : parts) EXPECT_NE(report.find(part), std::string::npos) << part;
  EXPECT_EQ(report.find("Broken"), std::string::npos);
  // The looping chain ends after as many steps as the area has positions.
  size_t loops = 0;
  for (size_t at = report.find("|Loop "); at != std::string::npos; at = report.find("|Loop ", at + 1)) ++loops;
  EXPECT_EQ(loops, 16u);
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
}

TEST(MemoryDump, ReportThatCannotBeCreated) {
  testsupport::TestEnvironment env;
  RingAccessPoint ap(dumpAnswer);
  // Without a report file no block is requested, and the next call finds no dump to carry on.
  EXPECT_EQ(ApMemoryDump("C:\\NO\\SUCH\\FOLDER\\DUMP.TXT"), 0);
  EXPECT_EQ(ApMemoryDump(""), 0);
  EXPECT_TRUE(ap.frames().empty());
}

// Plays the access point's side of a journal download, handing out the queued blocks one per
// request.
class Journal : public ::testing::Test {
 protected:
  Journal() : ap([this](const SimFrame& frame) { return answer(frame); }) {}

  // A start request rewinds to the first block, and a FENDRI acknowledgement asks for the next.
  // Once the queue is used up the answer is silence, as it is for any unexpected frame.
  std::vector<SimReply> answer(const SimFrame& frame) {
    if (frame.command() == kApCmdJournalStart)
      next = 0;
    else if (frame.command() == kApCmdJournalDone)
      return {SimReply{kApCmdAck, 0, {}}};
    else if (frame.command() != kApCmdAck || frame.tag() != "FENDRI")
      return {};
    if (next >= blocks.size()) return {};
    const auto& [value, bytes] = blocks[next++];
    return {SimReply{kApCmdJournalStart, value, bytes}};
  }

  testsupport::TestEnvironment env;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blocks;
  size_t next = 0;
  // Declared last because its responder uses blocks and next: they are built before it and outlive
  // it.
  RingAccessPoint ap;
};

TEST_F(Journal, BlocksUntilTheLast) {
  blocks = {{20, std::vector<uint8_t>(528, 'A')},
            {60, std::vector<uint8_t>(300, 'B')},
            {100, std::vector<uint8_t>(528, 'C')}};
  // The start call already fetches and stores the first block, and returns 1 rather than that
  // block's 20. The later calls return the value that comes with their block.
  EXPECT_EQ(ApStartEJDump("C:\\EJ.BIN"), 1);
  EXPECT_EQ(ApGetEJData(), 60);
  EXPECT_EQ(ApGetEJData(), 100);
  EXPECT_EQ(ApGetEJData(), 0);
  EXPECT_EQ(ApEJDownLoadOk(), 1);
  ap.pump();
  const std::string file = testsupport::TestEnvironment::readFile(env.driveC() / "EJ.BIN");
  // The short block adds its own 300 bytes, nothing of the block before.
  EXPECT_EQ(file, std::string(528, 'A') + std::string(300, 'B') + std::string(528, 'C'));
  size_t acks = 0;
  for (const SimFrame& f : ap.frames()) acks += f.command() == kApCmdAck && f.tag() == "FENDRI";
  // One for each block, the last included.
  EXPECT_EQ(acks, 3u);
  EXPECT_EQ(ap.frames()[0].command(), kApCmdJournalStart);
  EXPECT_EQ(ap.frames()[0].tag(), "FENDRI");
}

TEST_F(Journal, NothingMoreAndFailures) {
  blocks = {{0, std::vector<uint8_t>(528, 'Z')}};
  // A first block with value 0 means there is nothing more to fetch, yet its 528 bytes are still
  // written to the file.
  EXPECT_EQ(ApStartEJDump("C:\\EJ.BIN"), 0);
  EXPECT_EQ(ApGetEJData(), 0);
  EXPECT_EQ(testsupport::TestEnvironment::readFile(env.driveC() / "EJ.BIN"), std::string(528, 'Z'));
  EXPECT_EQ(ApStartEJDump("C:\\NO\\SUCH\\EJ.BIN"), -1);
  blocks.clear();
  // With no block queued the start request goes unanswered, which gives the same -1 as a file that
  // cannot be created.
  EXPECT_EQ(ApStartEJDump("C:\\EJ.BIN"), -1);
  // A block longer than its room is a failed block.
  blocks = {{5, std::vector<uint8_t>(529, 'L')}};
  EXPECT_EQ(ApStartEJDump("C:\\EJ.BIN"), -1);
}

// A disk that fills: at once (the file is /dev/full), or once a file grows
// past `limit` bytes (the process's file-size limit, its signal ignored so
// the write fails with EFBIG).
class FullDisk {
 public:
  FullDisk(const testsupport::TestEnvironment& env, const char* fileName, rlim_t limit) {
    if (limit == 0) {
      // Linux fails every write to /dev/full with a no-space error, so the link makes the very
      // first stored byte fail.
      std::filesystem::create_symlink("/dev/full", env.driveC() / fileName);
      return;
    }
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit smaller = saved_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without privileges.
    smaller.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &smaller);
    // The default action of SIGXFSZ ends the process, which would take the whole test run with it.
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    limited_ = true;
  }
  ~FullDisk() {
    if (!limited_) return;
    // The limit goes back first, so no write can meet it once the signal has its old action again.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  bool limited_ = false;
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

size_t journalAcks(const std::vector<SimFrame>& frames) {
  size_t acks = 0;
  for (const SimFrame& f : frames) acks += f.command() == kApCmdAck && f.tag() == "FENDRI";
  return acks;
}

// A block the disk does not take is not acknowledged and ends the download
// with the failure result; the file is closed (the next call has nothing
// open) and keeps what was stored before.
TEST_F(Journal, FullDiskStopsWithoutAcknowledging) {
  // start is the result expected of the start call and next those of the calls after it; kept is
  // how many leading bytes must survive in the file.
  struct Case {
    const char* name;
    rlim_t limit;
    int8_t start;
    std::vector<int8_t> next;
    size_t acks;
    size_t kept;
  };
  // With a limit of 600 the first block of 528 bytes fits, but the second would bring the file to
  // 1056.
  const Case cases[] = {
      {"full from the first byte", 0, -1, {0}, 0, 0},
      {"full after the first block", 600, 1, {0, 0}, 1, 528},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    blocks = {{20, std::vector<uint8_t>(528, 'A')},
              {60, std::vector<uint8_t>(528, 'B')},
              {100, std::vector<uint8_t>(528, 'C')}};
    const size_t before = ap.frames().size();
    {
      // The limit applies to the whole process, so the scope ends before the test goes on to its
      // other work.
      FullDisk disk(env, "EJ.BIN", c.limit);
      EXPECT_EQ(ApStartEJDump("C:\\EJ.BIN"), c.start);
      for (int8_t result : c.next) EXPECT_EQ(ApGetEJData(), result);
    }
    ap.pump();
    const std::vector<SimFrame> sent(ap.frames().begin() + static_cast<std::ptrdiff_t>(before), ap.frames().end());
    EXPECT_EQ(journalAcks(sent), c.acks);
    // The first case has no stored bytes to compare: its file is a link to /dev/full, which reads
    // as zeros without end.
    if (c.limit != 0) {
      // Only the first block is compared, since part of the second may have been written up to the
      // limit.
      EXPECT_EQ(testsupport::TestEnvironment::readFile(env.driveC() / "EJ.BIN").substr(0, c.kept),
                std::string(c.kept, 'A'));
    }
    // Removes the link itself, not its target, and leaves the name free for the next case.
    std::filesystem::remove(env.driveC() / "EJ.BIN");
  }
}

// A report the disk does not take ends the dump with 0, not with 100.
TEST(MemoryDump, ReportOnAFullDisk) {
  testsupport::TestEnvironment env;
  RingAccessPoint ap(dumpAnswer);
  std::filesystem::create_symlink("/dev/full", env.driveC() / "DUMP.TXT");
  uint8_t progress = ApMemoryDump("C:\\DUMP.TXT");
  // Starts at 1 for the call above; a result of 0 or 100 ends the dump.
  for (int calls = 1; progress != 0 && progress != 100 && calls < 50; ++calls) progress = ApMemoryDump("");
  EXPECT_EQ(progress, 0);
  // All blocks are requested before the result turns to 0, so the failure shows only after the
  // last of them.
  EXPECT_EQ(ap.frames().size(), 758u);
  EXPECT_EQ(ApMemoryDump(""), 0);  // nothing left in progress
}

// Attaches are counted: the second keeps the existing channel, and only the detach that brings the
// count to 0 drops it.
TEST(Lifecycle, TwoAttachesOneDetachKeepTheChannel) {
  ASSERT_EQ(ApAttachCount(), 0u);
  ApProcessAttach();
  _CBufferedDevice* channel = ApChannel();
  ASSERT_NE(channel, nullptr);
  ApProcessAttach();
  ApProcessDetach();
  EXPECT_EQ(ApChannel(), channel);
  EXPECT_EQ(ApAttachCount(), 1u);
  ApProcessDetach();
  EXPECT_EQ(ApChannel(), nullptr);
  EXPECT_EQ(ApAttachCount(), 0u);
}

}  // namespace
}  // namespace handlink
