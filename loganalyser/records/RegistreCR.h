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
#include <cstddef>
#include <cstdint>
#include <cstring>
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

  // Takes a logged message of `n` bytes (header and message bytes, at most
  // the record's size) into the front of the buffer; later bytes keep what
  // an earlier message left there. The copies are of fixed sizes, two that
  // may overlap, because a copy of a variable size this small costs more to
  // start than to do, and a reading loop does one for every message.
  void load(const uint8_t* from, size_t n) {
    uint8_t* to = bytes.data();
    if (n >= 8 && n <= 16) {
      copyFixed<8>(to, from, n);
    } else if (n > 16 && n <= 32) {
      copyFixed<16>(to, from, n);
    } else if (n > 32 && n <= 64) {
      copyFixed<32>(to, from, n);
    } else {
      std::memcpy(to, from, n);
    }
  }

  char Tipus() const { return static_cast<char>(bytes[0]); }
  uint8_t Estat() const { return bytes[1]; }
  uint8_t Longitud() const { return bytes[10]; }

 private:
  // The first and the last `k` of the `n` bytes, k <= n <= 2k.
  template <size_t k>
  static void copyFixed(uint8_t* to, const uint8_t* from, size_t n) {
    uint8_t head[k], tail[k];
    std::memcpy(head, from, k);
    std::memcpy(tail, from + n - k, k);
    std::memcpy(to, head, k);
    std::memcpy(to + n - k, tail, k);
  }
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
