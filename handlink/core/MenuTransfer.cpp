/*
 * Sends the loaded menu tables, and separately a menu layer read from its own file, in packets
 * that are repeated until acknowledged or given up. A call sends only a few packets and returns
 * the progress, so the caller repeats it until it gets 100. The place reached is kept between
 * calls in the shared menu state. Both transfers use the same nextRecord cursor, and loading a
 * layer moves it, so one transfer has to be finished before the other is begun.
 */
#include "handlink/core/MenuTransfer.h"

#include <array>
#include <cstring>
#include <fstream>
#include <optional>

#include "handlink/core/CallerPath.h"
#include "handlink/core/Incoming.h"
#include "handlink/core/MenuDatabase.h"
#include "handlink/core/Messages.h"

namespace handlink {

namespace {

constexpr int kTableSends = 7;
constexpr uint16_t kTableReplyBudget = 4000;
constexpr int kLayerSends = 5;
constexpr uint16_t kLayerReplyBudget = 1000;
constexpr size_t kPacketsPerCall = 5;
constexpr uint16_t kLayerPacketSize = 516;

struct MenuLayer {
  std::array<uint8_t, size_t{kApLayerRecords} * kApLayerRecordSize> records{};
  bool loaded = false;
};

MenuLayer& layer() {
  static MenuLayer state;
  return state;
}

// Sends one packet until it is acknowledged, at most `sends` times.
bool sendAcknowledged(const char* tag, uint32_t kind, const uint8_t* payload, uint16_t length, int sends,
                      uint16_t budget) {
  for (int i = 0; i < sends; ++i) {
    ApSendFrame(tag, kApCmdMenu, kind, payload, length, nullptr, 0);
    ApFrameHeader header;
    if (ApAwaitReply(&header, budget) == kApRecvOk) return true;
  }
  return false;
}

enum class BlockResult { TableDone, More, Unanswered };

// Sends up to five packets of one table from *start on. The cursor and the
// count of sent records move with every acknowledged packet, so a call that
// fails halfway resends nothing that was acknowledged.
BlockResult sendBlocks(const char* tag, size_t table, uint16_t* start) {
  ApMenuState& menu = ApMenu();
  const uint16_t size = ApLayoutOf(table).recordSize;
  const uint16_t count = menu.counts[table];
  const uint16_t per = kApMenuPacketRoom / size;
  if (*start >= count) return BlockResult::TableDone;
  // Rounded up, then capped: with 10 records to a packet, 25 left give (25 - 1) / 10 + 1 = 3
  // packets.
  const size_t packets = std::min<size_t>((count - *start - 1) / per + 1, kPacketsPerCall);
  uint32_t kind = *start == 0 ? kApPacketFirst : kApPacketNext;
  for (size_t p = 0; p < packets; ++p) {
    uint16_t n = per;
    if (*start + per >= count) {
      n = count % per ? static_cast<uint16_t>(count % per) : per;
      // Keeps the packet inside the table when the start is no multiple of the packet size: with
      // 25 records and 10 to a packet, a start of 21 gives 25 % 10 = 5, but only 4 are left.
      n = std::min<uint16_t>(n, static_cast<uint16_t>(count - *start));
      // Marks the end of the whole download, not of one table, so totalRecords must equal the sum
      // of the table counts.
      if (menu.sentRecords + n >= menu.totalRecords) kind = kApPacketLast;
    }
    if (!sendAcknowledged(tag, kind, menu.Record(table, *start), static_cast<uint16_t>(n * size), kTableSends,
                          kTableReplyBudget))
      return BlockResult::Unanswered;
    menu.sentRecords = static_cast<uint16_t>(menu.sentRecords + n);
    *start = static_cast<uint16_t>(*start + n);
    kind = kApPacketNext;
  }
  return *start >= count ? BlockResult::TableDone : BlockResult::More;
}

}  // namespace

uint8_t ApSendDataBase(const char* tag) {
  ApMenuState& menu = ApMenu();
  // Empty tables are passed over in the same call: a call that only moved
  // past an empty first table would give 0, which means an unanswered packet.
  while (menu.currentTable < kApTableCount && menu.counts[menu.currentTable] == 0) {
    ++menu.currentTable;
    menu.nextRecord = 0;
  }
  if (menu.currentTable >= kApTableCount) return 100;
  uint16_t start = menu.nextRecord;
  const BlockResult result = sendBlocks(tag, menu.currentTable, &start);
  menu.nextRecord = start;
  if (result == BlockResult::Unanswered) return 0;
  if (result == BlockResult::TableDone) {
    ++menu.currentTable;
    menu.nextRecord = 0;
  }
  // A total of 0 also returns here, which keeps the division below from dividing by zero.
  if (menu.sentRecords >= menu.totalRecords) return 100;
  return static_cast<uint8_t>(uint32_t{menu.sentRecords} * 100 / menu.totalRecords);
}

uint8_t ApGetMenuLayer(const char* windowsPath) {
  const std::optional<std::filesystem::path> path = ApCallerPath(windowsPath);
  if (!path) return 0;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return 0;
  MenuLayer& state = layer();
  // A file shorter than the buffer then leaves zeros at the end and not records of an earlier
  // layer.
  state.records.fill(0);
  in.read(reinterpret_cast<char*>(state.records.data()), static_cast<std::streamsize>(state.records.size()));
  const auto got = static_cast<size_t>(in.gcount());
  state.loaded = true;
  // Layer records are numbered from 1.
  ApMenu().nextRecord = 1;
  return got == state.records.size() ? 1 : 0;
}

int16_t ApSendMenuLayer(const char* tag) {
  ApMenuState& menu = ApMenu();
  const MenuLayer& state = layer();
  if (!state.loaded || menu.nextRecord < 1) return -1;
  if (menu.nextRecord > kApLayerRecords) return 100;
  uint32_t kind = menu.nextRecord == 1 ? kApPacketFirst : kApPacketNext;
  for (uint16_t number = menu.nextRecord; number < menu.nextRecord + 7 && number <= kApLayerRecords; ++number) {
    std::array<uint8_t, kLayerPacketSize> packet{};
    packet[0] = static_cast<uint8_t>(number);
    packet[1] = static_cast<uint8_t>(number >> 8);
    packet[2] = 15;
    // The first 4 bytes of a record are left out and the next 513 are sent, so kApLayerRecordSize
    // must be at least 517.
    std::memcpy(packet.data() + 3, state.records.data() + size_t{number - 1u} * kApLayerRecordSize + 4,
                kLayerPacketSize - 3);
    if (number >= kApLayerRecords) kind = kApPacketLast;
    bool answered = false;
    // The repeats are made here, one send at a time, because the packet kind can change after the
    // first.
    for (int i = 0; i < kLayerSends && !answered; ++i) {
      // A resent record goes as a later packet.
      if (i > 0 && kind != kApPacketLast) kind = kApPacketNext;
      answered = sendAcknowledged(tag, kind, packet.data(), kLayerPacketSize, 1, kLayerReplyBudget);
    }
    if (!answered) return -1;
  }
  // Moved only when the whole group was acknowledged; after a failure the next call sends it again
  // from its first record, unlike sendBlocks.
  menu.nextRecord = static_cast<uint16_t>(menu.nextRecord + 7);
  if (menu.nextRecord > kApLayerRecords) return 100;
  return static_cast<int16_t>(uint32_t{menu.nextRecord} * 100 / kApLayerRecords);
}

}  // namespace handlink
