#pragma once
// One logged message of a device log, in its 301-byte in-memory form:
//
//   0  Tipus     'C' command, 'R' response
//   1  Estat     outcome of the exchange (meaningful in responses)
//   2  Segons    seconds since midnight, 32-bit little-endian
//   6  Tick      millisecond tick, 32-bit little-endian (wraps at 2^32)
//   10 Longitud  message length (see the device family)
//   11 Dades     the message bytes
//
// A reading loop keeps one buffer for the pending command and one for its
// response and reuses them: a new message overwrites the header and its own
// bytes and leaves later bytes as they were, so decoders that read fixed
// positions past a short message see what an earlier message left there.
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace logscope {

// A failure while decoding (an index past a table, a count that overflows,
// a position past the record buffer). Decoders catch it where their reading
// rules say the work on a message, or the whole reading, ends.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RegistreCR {
  static constexpr int kSize = 301;
  static constexpr int kHeader = 11;

  std::array<uint8_t, kSize> bytes{};

  // Byte k of the record; past the buffer is a decoding error.
  uint8_t at(int k) const {
    if (k < 0 || k >= kSize) throw DecodeError("record position out of range");
    return bytes[static_cast<size_t>(k)];
  }
  // Message byte k (record byte 11 + k).
  uint8_t data(int k) const { return at(kHeader + k); }

  char Tipus() const { return static_cast<char>(bytes[0]); }
  uint8_t Estat() const { return bytes[1]; }
  uint8_t Longitud() const { return bytes[10]; }
};

// 32-bit little-endian values at a record offset (the offset counts from
// byte 0 of the record).
uint32_t LlegeixLong(const RegistreCR& r, int offset);
int32_t Llegeix32(const RegistreCR& r, int offset);
void EscriuLong(RegistreCR& r, int offset, uint32_t value);
int32_t LlegeixTick(const RegistreCR& r);
int32_t readSeconds(const RegistreCR& r);

// `count` message bytes from message byte `first` as text (one character per
// byte, Windows-1252), as the devices send their identity texts.
std::string dataText(const RegistreCR& r, int first, int count);

}  // namespace logscope
