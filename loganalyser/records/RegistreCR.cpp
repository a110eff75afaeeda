/*
 * Reads and writes 32-bit record fields one byte at a time, so the result does not depend on the
 * machine's byte order, and turns message bytes into UTF-8 text. Reads go through at() and data(),
 * which throw DecodeError past the buffer.
 */
#include "loganalyser/records/RegistreCR.h"

#include "platform/codepage/Cp1252.h"

namespace logscope {

uint32_t LlegeixLong(const RegistreCR& r, int offset) {
  return static_cast<uint32_t>(r.at(offset)) | static_cast<uint32_t>(r.at(offset + 1)) << 8 |
         static_cast<uint32_t>(r.at(offset + 2)) << 16 | static_cast<uint32_t>(r.at(offset + 3)) << 24;
}

int32_t Llegeix32(const RegistreCR& r, int offset) { return static_cast<int32_t>(LlegeixLong(r, offset)); }

void EscriuLong(RegistreCR& r, int offset, uint32_t value) {
  r.at(offset + 3);  // range check before writing anything
  // The lowest byte goes first: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) r.bytes[static_cast<size_t>(offset + i)] = static_cast<uint8_t>(value >> (8 * i));
}

int32_t LlegeixTick(const RegistreCR& r) { return Llegeix32(r, 6); }
int32_t readSeconds(const RegistreCR& r) { return Llegeix32(r, 2); }

std::string dataText(const RegistreCR& r, int first, int count) {
  std::string raw;
  raw.reserve(static_cast<size_t>(count));
  for (int k = 0; k < count; ++k) raw.push_back(static_cast<char>(r.data(first + k)));
  return platform::cp1252::toUtf8(raw);
}

}  // namespace logscope
