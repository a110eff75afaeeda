#pragma once
// Byte searches sixteen bytes at a time, for the text logs: most bytes of a
// line are neither its end nor a separator, and a line of fifty bytes is
// searched in four steps instead of fifty.
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace logscope {

static_assert(std::endian::native == std::endian::little, "a hit's position is counted from the low byte up");

using Bytes16 = uint8_t __attribute__((vector_size(16)));

inline Bytes16 load16(const void* p) {
  Bytes16 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The bytes of sixteen that a comparison picked, as the low sixteen bits,
// bit k for byte k. They are gathered once, where the processor does it in
// one instruction (every x86-64 does): a search then finds its first hit,
// or walks them all, by counting bits.
class ByteHits {
 public:
  template <class Mask>
  static ByteHits of(const Mask& mask) {
    static_assert(sizeof(Mask) == 16);
#if defined(__SSE2__)
    __m128i v;
    std::memcpy(&v, &mask, sizeof v);
    return ByteHits(static_cast<unsigned>(_mm_movemask_epi8(v)));
#else
    return ByteHits(gathered(mask));
#endif
  }
  // The same by multiplication: one per eight bytes moves bit 8k + 7 to bit
  // 56 + k, and no two of the bits it adds meet.
  template <class Mask>
  static unsigned gathered(const Mask& mask) {
    uint64_t word[2];
    std::memcpy(word, &mask, sizeof word);
    constexpr uint64_t high = 0x8080808080808080ull, gather = 0x0102040810204080ull;
    return static_cast<unsigned>((((word[0] & high) >> 7) * gather) >> 56 |
                                 (((word[1] & high) >> 7) * gather) >> 56 << 8);
  }

  bool any() const { return bits_ != 0; }
  // The position of the first hit; 16 when there is none.
  unsigned first() const { return static_cast<unsigned>(std::countr_zero(bits_ | 0x10000u)); }
  unsigned bits() const { return bits_; }
  // Calls `f(position)` for every hit in order, until it returns false.
  template <class F>
  void each(F&& f) const {
    for (unsigned b = bits_; b != 0; b &= b - 1)
      if (!f(static_cast<unsigned>(std::countr_zero(b)))) return;
  }

 private:
  explicit ByteHits(unsigned bits) : bits_(bits) {}
  unsigned bits_;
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
