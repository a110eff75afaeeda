/*
 * Builds frames and sends them byte by byte, and reads them back in two steps. ApRecvHeader must
 * come first, and its header then goes unchanged to ApRecvPayload, which needs it for the length
 * and the CRC. Both wait through nextByte, which runs the replaceable idle poll while the ring is
 * empty. The poll function and the last terminal's text are shared by the whole library and have
 * no lock.
 */
#include "handlink/core/Frame.h"

#include <cstring>

#include "handlink/core/Com.h"
#include "handlink/core/LittleEndian.h"
#include "handlink/core/SysWrappers.h"
#include "handlink/core/Templates.h"

namespace handlink {

namespace {

void sleepOneMillisecond() { Sys_Sleep(1); }

ApIdlePollFunction idlePoll = sleepOneMillisecond;
char lastTerminal[kApTerminalDigits + 1] = {};

// Takes the next byte, spending idle polls while the ring is empty; false
// when the budget runs out first.
bool nextByte(uint8_t* byte, uint32_t* budget) {
  // The budget belongs to the caller and is not renewed for each byte, so it limits the idle polls
  // of a whole read.
  while (Com_RxCount() == 0) {
    if (*budget == 0) return false;
    ApIdlePoll();
    --*budget;
  }
  *byte = Com_ReadByte();
  return true;
}

}  // namespace

void ApFrameHeader::set16(size_t at, uint16_t v) { ApPut16(bytes.data() + at, v); }

void ApFrameHeader::set32(size_t at, uint32_t v) { ApPut32(bytes.data() + at, v); }

uint16_t ApFrameHeader::get16(size_t at) const { return ApGet16(bytes.data() + at); }

uint32_t ApFrameHeader::get32(size_t at) const { return ApGet32(bytes.data() + at); }

uint16_t ApCrc16(uint16_t length, uint16_t initial, const uint8_t* bytes) {
  uint16_t crc = initial;
  for (uint16_t i = 0; i < length; ++i) {
    uint8_t byte = bytes[i];
    for (int bit = 0; bit < 8; ++bit) {
      // Bits go in lowest first: the single byte 0x01 with an initial value of 0 gives 0x1189.
      crc = ((crc ^ byte) & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0x8408) : static_cast<uint16_t>(crc >> 1);
      byte >>= 1;
    }
  }
  return crc;
}

uint16_t ApSendFrame(const char* tag, uint16_t command, uint32_t value, const uint8_t* part1, uint16_t length1,
                     const uint8_t* part2, uint16_t length2) {
  ApFrameHeader header;
  // The tag has bytes 6 to 11: a shorter one leaves zeros behind it, a longer one is cut, so
  // "FENDRIX" goes out as "FENDRI".
  for (size_t i = 0; i < 6 && tag && tag[i]; ++i) header.bytes[6 + i] = static_cast<uint8_t>(tag[i]);
  header.set32(25, 1);
  header.set32(29, static_cast<uint32_t>(length1) + length2);
  header.set16(33, command);
  header.set32(35, value);
  // The CRC runs on from the header through both parts, as if they were one block; the start byte
  // and the CRC field itself stay outside it.
  uint16_t crc = ApCrc16(ApFrameHeader::kCrcCovered, 0, header.bytes.data());
  if (length1) crc = ApCrc16(length1, crc, part1);
  if (length2) crc = ApCrc16(length2, crc, part2);
  header.set16(39, crc);

  Com_WriteByte(kApStartByte);
  Com_WriteBytes(header.bytes.data(), ApFrameHeader::kSize);
  if (length1) Com_WriteBytes(part1, length1);
  return length2 ? Com_WriteBytes(part2, length2) : 0;
}

int ApRecvHeader(ApFrameHeader* header, uint16_t startBudget) {
  if (startBudget == 0) return kApRecvNoStart;
  uint32_t budget = startBudget;
  uint8_t byte = 0;
  do {
    if (!nextByte(&byte, &budget)) return kApRecvNoStart;
  } while (byte != kApStartByte);

  // All 41 bytes share these polls, apart from the start budget, so a start byte found on the last
  // start poll still leaves time for the header.
  uint32_t headerBudget = 2000;
  for (uint8_t& headerByte : header->bytes) {
    if (!nextByte(&headerByte, &headerBudget)) return kApRecvTimeout;
  }
  // With a payload announced the CRC cannot be checked yet, so this header, its length included,
  // is still unverified when kApRecvOk is returned.
  if (header->length() != 0) return kApRecvOk;
  return ApCrc16(ApFrameHeader::kCrcCovered, 0, header->bytes.data()) == header->crc() ? kApRecvOk : kApRecvBadCrc;
}

int ApRecvPayload(const ApFrameHeader& header, uint8_t* buffer, size_t capacity, uint16_t budget) {
  uint32_t left = budget;
  if (left == 0) return kApRecvTimeout;
  uint16_t crc = ApCrc16(ApFrameHeader::kCrcCovered, 0, header.bytes.data());
  const uint32_t length = header.length();
  for (uint32_t i = 0; i < length; ++i) {
    uint8_t byte = 0;
    if (!nextByte(&byte, &left)) return kApRecvTimeout;
    crc = ApCrc16(1, crc, &byte);
    // Bytes beyond the room are still taken off the line, so that the next hunt for a start byte
    // begins after this frame.
    if (i < capacity) buffer[i] = byte;
  }
  if (length > capacity) return kApRecvTooLong;
  return crc == header.crc() ? kApRecvOk : kApRecvBadCrc;
}

void ApSetIdlePoll(ApIdlePollFunction poll) { idlePoll = poll ? poll : sleepOneMillisecond; }

void ApIdlePoll() { idlePoll(); }

const char* ApLastTerminal() { return lastTerminal; }

void ApRecordTerminal(const ApFrameHeader& header) {
  const uint8_t* t = header.terminal();
  ApFormat(lastTerminal, sizeof lastTerminal, "|h|h|h|h|h|h", {t[0], t[1], t[2], t[3], t[4], t[5]});
}

void ApForgetTerminal() { std::memset(lastTerminal, 0, sizeof lastTerminal); }

}  // namespace handlink
