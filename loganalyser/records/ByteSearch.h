#pragma once
// Byte searches sixteen bytes at a time, for the text logs: most bytes of a
// line are neither its end nor a separator, and a line of fifty bytes is
// searched in four steps instead of fifty.
#include <bit>
#include <cstdint>
#include <cstring>

namespace logscope {

static_assert(std::endian::native == std::endian::little, "a hit's position is counted from the low byte up");

using Bytes16 = uint8_t __attribute__((vector_size(16)));

inline Bytes16 load16(const void* p) {
  Bytes16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The bytes of sixteen that a comparison picked: bit 8k + 7 of `word[k / 8]`
// marks byte k.
struct ByteHits {
  uint64_t word[2];

  template <class Mask>
  static ByteHits of(const Mask& mask) {
    static_assert(sizeof(Mask) == 16);
    ByteHits h;
    std::memcpy(h.word, &mask, sizeof h.word);
    h.word[0] &= 0x8080808080808080ull;
    h.word[1] &= 0x8080808080808080ull;
    return h;
  }
  bool any() const { return (word[0] | word[1]) != 0; }
  // The position of the first hit; 16 when there is none.
  unsigned first() const {
    if (word[0] != 0) return static_cast<unsigned>(std::countr_zero(word[0])) / 8;
    if (word[1] != 0) return 8 + static_cast<unsigned>(std::countr_zero(word[1])) / 8;
    return 16;
  }
  // Calls `f(position)` for every hit in order, until it returns false.
  template <class F>
  void each(F&& f) const {
    for (unsigned half = 0; half < 2; ++half)
      for (uint64_t w = word[half]; w != 0; w &= w - 1)
        if (!f(half * 8 + static_cast<unsigned>(std::countr_zero(w)) / 8)) return;
  }
};

// The number of digits that `p` starts with, up to 16. Sixteen bytes must be
// readable at `p`.
inline unsigned digitRun(const char* p) {
  const Bytes16 d = load16(p) - static_cast<uint8_t>('0');
  return ByteHits::of(d > 9).first();
}

// The value of the `n` digits at `p` (n from 1 to 8), eight at a time: each
// step adds neighbouring groups into one of twice the width. Eight bytes must
// be readable at `p`.
inline uint64_t digitsValue(const char* p, unsigned n) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  // The digits move to the top, zeros in front: the bytes past them drop out.
  v = (v - 0x3030303030303030ull) << (8 * (8 - n));
  v = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFull;
  v = (v * 100 + (v >> 16)) & 0x0000FFFF0000FFFFull;
  return (v * 10000 + (v >> 32)) & 0xFFFFFFFFull;
}

}  // namespace logscope
