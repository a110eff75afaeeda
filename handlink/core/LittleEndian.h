/*
 * Stores and reads integers one byte at a time, lowest first, so neither host byte order nor
 * alignment matters: 0x1234 is stored as 0x34, 0x12.
 */
#pragma once
// Little-endian integers in frames, payloads and records.
#include <cstdint>

namespace handlink {

inline void ApPut16(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}

inline void ApPut32(uint8_t* at, uint32_t v) {
  ApPut16(at, v);
  ApPut16(at + 2, v >> 16);
}

inline uint16_t ApGet16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

inline uint32_t ApGet32(const uint8_t* at) { return ApGet16(at) | (static_cast<uint32_t>(ApGet16(at + 2)) << 16); }

}  // namespace handlink
