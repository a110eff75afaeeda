#pragma once
// Frames to and from the access point: the start byte "|", the 41-byte header
// and the payload the header announces, protected by a CRC-16 over header and
// payload. Integers are little-endian. One call sends one frame or reads one
// header or one payload, polling the receive ring with a bounded number of
// idle 1-millisecond polls.
#include <array>
#include <cstddef>
#include <cstdint>

namespace handlink {

inline constexpr uint8_t kApStartByte = '|';

// Destination tags.
inline constexpr const char* kApTagDefault = "5";
inline constexpr const char* kApTagErase = "FENDRIX";
inline constexpr const char* kApTagHost = "FENDRIX_HOST";
inline constexpr const char* kApTagDump = "XX";

struct ApFrameHeader {
  static constexpr size_t kSize = 41;
  static constexpr size_t kCrcCovered = 39;  // bytes 0-38
  std::array<uint8_t, kSize> bytes{};

  uint32_t length() const { return get32(29); }
  uint16_t command() const { return get16(33); }
  uint32_t value() const { return get32(35); }
  uint16_t crc() const { return get16(39); }
  // The B value of every message text: byte 3, bits 0-2.
  uint8_t bValue() const { return bytes[3] & 0x07; }
  const uint8_t* terminal() const { return bytes.data() + 12; }

  void set16(size_t at, uint16_t v);
  void set32(size_t at, uint32_t v);
  uint16_t get16(size_t at) const;
  uint32_t get32(size_t at) const;
};

// Results of the receive operations.
enum ApRecvResult : int {
  kApRecvOk = 0,
  kApRecvNoStart = 1,  // no start byte within the start budget
  kApRecvTimeout = 2,  // the bytes stopped coming before the end
  kApRecvBadCrc = 3,
  kApRecvTooLong = 4,  // the payload is longer than the room given for it (read and dropped)
};

// Reflected CRC-16, polynomial 0x8408, no final XOR (CRC-16/KERMIT); the
// result of one call continues in the next.
uint16_t ApCrc16(uint16_t length, uint16_t initial, const uint8_t* bytes);

// Builds and writes one frame; gives the 16-bit byte sum of part 2 (no
// success information: a lost frame shows only as a missing reply).
uint16_t ApSendFrame(const char* tag, uint16_t command, uint32_t value, const uint8_t* part1, uint16_t length1,
                     const uint8_t* part2, uint16_t length2);

// Hunts the start byte (stray bytes cost no budget; each idle poll costs one)
// and reads the 41 header bytes; checks the CRC when no payload follows.
int ApRecvHeader(ApFrameHeader* header, uint16_t startBudget);

// Reads the payload `header` announces into `buffer` of `capacity` bytes and
// checks the frame CRC. A payload longer than the room is read to its end and
// dropped: kApRecvTooLong, nothing written past the buffer.
int ApRecvPayload(const ApFrameHeader& header, uint8_t* buffer, size_t capacity, uint16_t budget);

// What one idle poll does: sleeps 1 millisecond. Tests of time-outs replace it
// so that a budget of thousands of polls passes at once.
using ApIdlePollFunction = void (*)();
void ApSetIdlePoll(ApIdlePollFunction poll);
void ApIdlePoll();

// The last terminal that spoke: 12 uppercase hexadecimal digits and a zero
// byte; all zero bytes until the first qualifying message.
inline constexpr size_t kApTerminalDigits = 12;
const char* ApLastTerminal();
void ApRecordTerminal(const ApFrameHeader& header);
void ApForgetTerminal();

}  // namespace handlink
