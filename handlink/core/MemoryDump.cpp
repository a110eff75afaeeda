/*
 * Copies the access point's tables block by block into memory and then prints them as a text
 * report. The caller starts with a path and calls again without one until 100 comes back; each
 * call pulls a limited number of blocks, and the position is kept in one static state between
 * calls. Records are stored by position, because the report follows links between them and can
 * only be written when all areas have been pulled. Missing or damaged records stay zero and so
 * count as nameless.
 */
#include "handlink/core/MemoryDump.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "handlink/core/CallerPath.h"
#include "handlink/core/Frame.h"
#include "handlink/core/Incoming.h"
#include "handlink/core/LittleEndian.h"
#include "handlink/core/MenuDatabase.h"
#include "handlink/core/Messages.h"
#include "handlink/core/Templates.h"
#include "platform/debugout/DebugOut.h"

namespace handlink {

namespace {

// The values index both kApDumpLayout and the tables, so their order must match the layout's; the
// blocks are pulled in this order as well.
enum Area : size_t {
  kItems,
  kDepartments,
  kWaiters,
  kPayments,
  kModifiers,
  kCondiments,
  kCooking,
  kDocuments,
  kGuests,
  kLinks
};

constexpr size_t kBlocksPerCall = 25;
constexpr size_t kBlockRoom = 512;

// Lasts from call to call. nextBlock is the block number sent to the access point, blocksDone
// counts the blocks asked for, answered or not, and area is the table being filled.
struct DumpState {
  bool running = false;
  size_t area = 0;
  uint32_t nextBlock = kApDumpFirstBlock;
  uint32_t blocksDone = 0;
  std::array<std::vector<uint8_t>, kApDumpAreas> tables;
  std::ofstream report;
};

DumpState& dump() {
  static DumpState state;
  return state;
}

// Positions are counted from 1; position 0 is not used.
const uint8_t* recordAt(size_t area, size_t position) {
  return dump().tables[area].data() + position * kApDumpLayout[area].recordSize;
}

// The name starts at byte 2. Tables begin as zeros, so a position that never received a record has
// no name either.
bool hasName(const uint8_t* record) { return record[2] != 0; }

// A name field as a zero-ended text.
std::string nameOf(const uint8_t* record, size_t offset, size_t length) {
  // The field need not hold a zero byte when the name fills it, so exactly its length is copied
  // first and the copy is then cut at the first zero.
  std::string name(reinterpret_cast<const char*>(record + offset), length);
  name.resize(std::strlen(name.c_str()));
  return name;
}

// The report file is a text file: every line feed is stored as CR LF, so a
// line end written by the template code n (CR LF) becomes CR CR LF.
class Report {
 public:
  explicit Report(std::ofstream& file) : file_(file) {}
  void Text(std::string_view text) {
    for (char c : text) {
      if (c == '\n') file_.put('\r');
      file_.put(c);
    }
  }
  void Line(const char* tmpl, std::initializer_list<ApArg> args) {
    char line[1024];
    const uint16_t length = ApFormat(line, sizeof line, tmpl, args);
    Text(std::string_view(line, length));
  }

 private:
  std::ofstream& file_;
};

// Follows a chain from `start` through the next field at `nextOffset`; a chain
// longer than its area has positions loops, and ends there.
template <typename Print>
void followChain(size_t area, size_t start, size_t nextOffset, Print print) {
  size_t position = start;
  for (size_t steps = 0;
       position != 0 && position <= kApDumpLayout[area].positions() && steps < kApDumpLayout[area].positions();
       ++steps) {
    const uint8_t* record = recordAt(area, position);
    print(position, record);
    position = ApGet16(record + nextOffset);
  }
}

// The walk of the lists after the departments: from position 1, records
// without a name passed over, a named record printed and the walk going on at
// its next field; bounded like the chains.
template <typename Print>
void walkList(size_t area, size_t nextOffset, Print print) {
  size_t position = 1;
  for (size_t steps = 0;
       position != 0 && position <= kApDumpLayout[area].positions() && steps < kApDumpLayout[area].positions();
       ++steps) {
    // With names only at positions 2 and 5, 2 pointing to 5 and 5 to 0, the walk visits 1, 2 and 5
    // and ends. Nameless positions use up steps too.
    const uint8_t* record = recordAt(area, position);
    if (!hasName(record)) {
      ++position;
      continue;
    }
    print(position, record);
    position = ApGet16(record + nextOffset);
  }
}

// Reads only the tables in memory, so all of them must be filled before. Departments are taken by
// position and lead to their items and condiments; the other lists follow on their own, and the
// links come last.
void writeReport(std::ofstream& file) {
  Report out(file);
  for (size_t d = 1; d <= 99; ++d) {
    const uint8_t* department = recordAt(kDepartments, d);
    if (!hasName(department)) continue;
    // A department heads two chains, condiments from the field at 28 and items from the one at 30.
    // They go on through the next fields at 27 and 61 of their own records.
    const uint16_t firstCondiment = ApGet16(department + 28);
    const uint16_t firstItem = ApGet16(department + 30);
    const std::string name = nameOf(department, 2, 20);
    out.Line("|20C|n|5i|||20a|||i|||i|n|20C|n",
             {'*', static_cast<uint32_t>(d), name.c_str(), firstItem, firstCondiment, '*'});
    followChain(kItems, firstItem, 61, [&](size_t position, const uint8_t* item) {
      const std::string itemName = nameOf(item, 2, 20);
      // Byte 22 selects the item's line form. An item with a value other than 0 or 4 prints
      // nothing, but the chain still goes on through it.
      if (item[22] == 0) {
        out.Line("|7i|||20a|||i|||8E||[|i,|i,|i]|||i|||i|n",
                 {static_cast<uint32_t>(position), itemName.c_str(), item[27], ApGet32(item + 28), ApGet16(item + 52),
                  ApGet16(item + 54), ApGet16(item + 56), ApGet16(item + 77), ApGet16(item + 61)});
      } else if (item[22] == 4) {
        out.Line("[+]|4i|||20a|||i|||8I|||i|||i|n", {static_cast<uint32_t>(position), itemName.c_str(), item[27],
                                                     ApGet16(item + 52), ApGet16(item + 77), ApGet16(item + 61)});
      }
    });
    out.Text("\n_______________Condiment_______________\n");
    followChain(kCondiments, firstCondiment, 27, [&](size_t position, const uint8_t* condiment) {
      const std::string condimentName = nameOf(condiment, 2, 20);
      out.Line("|5i|||20a|||8E|||i|||i|n", {static_cast<uint32_t>(position), condimentName.c_str(),
                                            ApGet32(condiment + 22), ApGet16(condiment + 29), ApGet16(condiment + 27)});
    });
    out.Text("\n");
  }

  out.Text("\n*************** Modifier ***********\n");
  walkList(kModifiers, 26, [&](size_t position, const uint8_t* r) {
    const std::string name = nameOf(r, 2, 20);
    // The low three bits are not part of the printed number: a stored 8000 gives 1000.
    out.Line("|5i|||20a|||8E|||i|||i|n",
             {static_cast<uint32_t>(position), name.c_str(), ApGet32(r + 22) >> 3, ApGet16(r + 28), ApGet16(r + 26)});
  });
  out.Text("\n*************** Cooking Instruction ***********\n");
  walkList(kCooking, 23, [&](size_t position, const uint8_t* r) {
    const std::string name = nameOf(r, 2, 20);
    out.Line("|5i|||20a|||i|||i|n", {static_cast<uint32_t>(position), name.c_str(), ApGet16(r + 25), ApGet16(r + 23)});
  });
  out.Text("\n*************** Waiters ***********\n");
  walkList(kWaiters, 28, [&](size_t position, const uint8_t* r) {
    const std::string name = nameOf(r, 2, 20);
    const std::string code = nameOf(r, 22, 4);
    out.Line("|5i|||20a|||20a|||i|||i|n",
             {static_cast<uint32_t>(position), name.c_str(), code.c_str(), ApGet16(r + 30), ApGet16(r + 28)});
    const uint16_t flags = ApGet16(r + 26);
    // Gives the character for one bit: flags of 0x0005 print 1 for View All Table and Shift Price
    // List and 0 for the other four.
    const auto flag = [&](int bit) { return static_cast<int32_t>((flags >> bit) & 1 ? '1' : '0'); };
    out.Line(
        "\tView All Table\t\t= |C|n\tVoid\t\t\t= |C|n\tShift Price List\t= |C|n\tFinalize\t\t= |C|n"
        "\tChange Price\t\t= |C|n\tManager\t\t\t= |C|2n",
        {flag(0), flag(1), flag(2), flag(3), flag(4), flag(5)});
  });
  out.Text("\n*************** Payments ***********\n");
  walkList(kPayments, 24, [&](size_t position, const uint8_t* r) {
    const std::string name = nameOf(r, 2, 17);
    // Two values share this word: 0x80000064 gives the number 100 and, from the top bit, the mark
    // '1'.
    const uint32_t word = ApGet32(r + 19);
    out.Line("|5i|||20a|||8E|||C|||i|||i|||i|n", {static_cast<uint32_t>(position), name.c_str(), word & 0x7FFFFFFF,
                                                  (word >> 31) ? '1' : '0', r[23], ApGet16(r + 26), ApGet16(r + 24)});
  });
  out.Text("\n*************** Documents ***********\n");
  walkList(kDocuments, 22, [&](size_t position, const uint8_t* r) {
    const std::string name = nameOf(r, 2, 16);
    out.Line("|5i|||20a|||C|||i|||i|n", {static_cast<uint32_t>(position), name.c_str(),
                                         (ApGet32(r + 18) & 1) ? '1' : '0', ApGet16(r + 24), ApGet16(r + 22)});
  });
  out.Text("\n*************** Guest ***********\n");
  walkList(kGuests, 26, [&](size_t position, const uint8_t* r) {
    const std::string name = nameOf(r, 2, 20);
    out.Line("|5i|||20a|||8E|||i|||i|n",
             {static_cast<uint32_t>(position), name.c_str(), ApGet32(r + 22), ApGet16(r + 28), ApGet16(r + 26)});
  });
  out.Text("\n*************** Link ***********\n");
  // Links have neither name nor next field, so they are read by position up to the first record
  // whose first and second numbers are both 0.
  for (size_t position = 1; position <= kApDumpLayout[kLinks].positions(); ++position) {
    const uint8_t* r = recordAt(kLinks, position);
    const uint32_t first = ApGet16(r + 1) & 0x7FFF;
    // Packs three values: bits 0-14 the third number, 15-29 the second, 30-31 the kind. 0x40010005
    // gives third 5, second 2 and kind 'C'.
    const uint32_t word = ApGet32(r + 3);
    const uint32_t third = word & 0x7FFF;
    const uint32_t second = (word >> 15) & 0x7FFF;
    if (first == 0 && second == 0) break;
    const char kinds[] = {'P', 'C', 'K', 'K'};
    out.Line("|5i|||C|5I|||i|||i|n", {static_cast<uint32_t>(position), kinds[word >> 30], first, second, third});
    if (third == 0) out.Text("\n");
  }
}

// Pulls the blocks of one call: at most 25, never past the current area.
void pullBlocks() {
  DumpState& state = dump();
  const ApDumpArea& area = kApDumpLayout[state.area];
  const uint32_t areaEnd = area.firstBlock + area.blocks;
  std::array<uint8_t, kBlockRoom> payload{};
  // The counters advance on continue as well, so a block without a good answer counts as done and
  // is not asked for again. An area of 30 blocks takes two calls, 25 and then 5.
  for (size_t n = 0; n < kBlocksPerCall && state.nextBlock < areaEnd; ++n, ++state.nextBlock, ++state.blocksDone) {
    ApSendFrame(kApTagDump, kApCmdDump, state.nextBlock, nullptr, 0, nullptr, 0);
    ApFrameHeader header;
    if (ApAwaitReply(&header, 1000) != kApRecvOk) continue;
    if (ApRecvPayload(header, payload.data(), payload.size(), 10000) != kApRecvOk) continue;
    // A short answer yields only the whole records it holds, and a long one no more than the
    // layout allows for a block.
    const size_t records = std::min<size_t>(area.perBlock, header.length() / area.recordSize);
    for (size_t r = 0; r < records; ++r) {
      const uint8_t* record = payload.data() + r * area.recordSize;
      // Each record ends in its own CRC over the bytes before it, so one damaged record is passed
      // over without losing the rest of the block.
      const uint16_t check = ApGet16(record + area.recordSize - 2);
      if (ApCrc16(static_cast<uint16_t>(area.recordSize - 2), 0, record) != check) continue;
      // With 8 records to a block, record 3 of the area's block 2, both counted from 0, goes to
      // position 2 * 8 + 3 + 1 = 20.
      const size_t position = (state.nextBlock - area.firstBlock) * area.perBlock + r + 1;
      std::memcpy(state.tables[state.area].data() + position * area.recordSize, record, area.recordSize);
    }
  }
  // nextBlock is not set anew for the next area, so the layout's areas must follow one another
  // without gaps. The block total must equal their sum, or the dump would not end with the last
  // area.
  if (state.nextBlock >= areaEnd) {
    ++state.area;
    ApMenu().nextRecord = 1;
  }
}

}  // namespace

// A path starts a new dump, dropping one in progress, and pulls its first blocks at once; null or
// empty continues the running one. The result is a percentage, and 0 also stands for no running
// dump or a failure.
uint8_t ApMemoryDump(const char* windowsPath) {
  DumpState& state = dump();
  if (windowsPath && *windowsPath) {
    if (state.report.is_open()) state.report.close();
    // Cleared before the path is tried, so a start that fails leaves no dump for later calls to
    // continue.
    state.running = false;
    state.area = 0;
    state.nextBlock = kApDumpFirstBlock;
    state.blocksDone = 0;
    ApMenu().nextRecord = 1;
    for (size_t a = 0; a < kApDumpAreas; ++a)
      state.tables[a].assign((kApDumpLayout[a].positions() + 1) * kApDumpLayout[a].recordSize, 0);
    const std::optional<std::filesystem::path> path = ApCallerPath(windowsPath);
    if (!path) return 0;
    // Opened before any block is requested, so that an unusable path fails now and not after the
    // whole transfer.
    state.report.open(*path, std::ios::binary | std::ios::trunc);
    if (!state.report) return 0;
    state.running = true;
  }
  if (!state.running) return 0;
  pullBlocks();
  // The division rounds down, so an unfinished dump gives 99 at most and 100 is left for a written
  // report.
  if (state.blocksDone < kApDumpBlocks) return static_cast<uint8_t>(state.blocksDone * 100 / kApDumpBlocks);
  state.running = false;
  writeReport(state.report);
  // Closing writes out what is still buffered, so the stream can be tested for write errors only
  // afterwards.
  state.report.close();
  // A report the disk did not take is no report: the dump failed.
  if (!state.report) {
    platform::debugout::write("HandLink: memory dump report not written: " + std::string(std::strerror(errno)));
    return 0;
  }
  return 100;
}

}  // namespace handlink
