/*
 * Translates text byte by byte through a 256-entry table built at compile time. The table starts
 * with each byte standing for itself, and the listed pairs then overwrite their entries.
 */
#include "platform/codepage/Converdos.h"

#include <array>

namespace platform::codepage {

namespace {

struct Pair {
  unsigned char windows, dos;
};

constexpr Pair kPairs[] = {
    {209, 165},  // Ñ
    {241, 164},  // ñ
    {225, 160},  // á
    {233, 130},  // é
    {237, 161},  // í
    {243, 162},  // ó
    {250, 163},  // ú
    {226, 131},  // â
    {234, 136},  // ê
    {238, 140},  // î
    {244, 147},  // ô
    {251, 150},  // û
    {170, 166},  // ª
    {186, 167},  // º
};

constexpr std::array<unsigned char, 256> table() {
  std::array<unsigned char, 256> t{};
  for (int b = 0; b < 256; ++b) t[size_t(b)] = static_cast<unsigned char>(b);
  for (const Pair& p : kPairs) t[p.windows] = p.dos;
  return t;
}

constexpr auto kTable = table();

}  // namespace

std::string Converdos(std::string_view TextoEn) {
  std::string out(TextoEn);
  // Without the inner cast a byte such as 0xD1 would be a negative index where char is signed;
  // with it, entry 209 gives 165.
  for (char& c : out) c = static_cast<char>(kTable[static_cast<unsigned char>(c)]);
  return out;
}

}  // namespace platform::codepage
