/*
 * Translates between Windows-1252 characters, virtual keys with a shift state, and scan codes,
 * using constant tables and no changing state. Letters and digits are computed from their codes;
 * the rest is searched for. The character tables are read in both directions, from character to
 * key and from key to character, so an edit to an entry changes both. A search takes its first
 * match.
 */
#include "platform/keys/KeyboardLayout.h"

#include <array>

namespace platform::keys {

namespace {

// `shift` is the combination of kShift, kCtrl and kAlt that goes with the key, 0 for the key
// alone.
struct KeyOfCharacter {
  char32_t character;
  std::uint16_t virtualKey;
  std::uint8_t shift;
};

// AltGr counts as Ctrl and Alt held together: 2 | 4 = 6.
constexpr std::uint8_t kAltGr = kCtrl | kAlt;

// The printable keys of the Spanish layout that are not letters or digits
// (dead keys, which type nothing on their own, are left out).
constexpr KeyOfCharacter kSymbols[] = {
    {U' ', 0x20, 0},      {U'!', '1', kShift},   {U'"', '2', kShift},  {U'·', '3', kShift},  {U'$', '4', kShift},
    {U'%', '5', kShift},  {U'&', '6', kShift},   {U'/', '7', kShift},  {U'(', '8', kShift},  {U')', '9', kShift},
    {U'=', '0', kShift},  {U'|', '1', kAltGr},   {U'@', '2', kAltGr},  {U'#', '3', kAltGr},  {U'~', '4', kAltGr},
    {U'€', 'E', kAltGr},  {U'¬', '6', kAltGr},   {U'\'', 0xDB, 0},     {U'?', 0xDB, kShift}, {U'¡', 0xDD, 0},
    {U'¿', 0xDD, kShift}, {U'+', 0xBB, 0},       {U'*', 0xBB, kShift}, {U']', 0xBB, kAltGr}, {U'[', 0xBA, kAltGr},
    {U'ñ', 0xC0, 0},      {U'Ñ', 0xC0, kShift},  {U'{', 0xDE, kAltGr}, {U'ç', 0xBF, 0},      {U'Ç', 0xBF, kShift},
    {U'}', 0xBF, kAltGr}, {U',', 0xBC, 0},       {U';', 0xBC, kShift}, {U'.', 0xBE, 0},      {U':', 0xBE, kShift},
    {U'-', 0xBD, 0},      {U'_', 0xBD, kShift},  {U'<', 0xE2, 0},      {U'>', 0xE2, kShift}, {U'º', 0xDC, 0},
    {U'ª', 0xDC, kShift}, {U'\\', 0xDC, kAltGr},
};

// Control characters: Backspace, Tab, Enter, Ctrl+Enter (line feed), Escape.
constexpr KeyOfCharacter kControls[] = {
    {U'\b', 0x08, 0}, {U'\t', 0x09, 0}, {U'\r', 0x0D, 0}, {U'\n', 0x0D, kCtrl}, {0x1B, 0x1B, 0},
};

struct ScanOfKey {
  std::uint16_t virtualKey;
  std::uint16_t scan;
};

// Holds only keys that `scanCode` does not compute from a range. Codes may repeat (0x13 and 0x90
// both give 0x45), so the table cannot be read backwards.
constexpr ScanOfKey kScans[] = {
    {0x08, 0x0E}, {0x09, 0x0F}, {0x0D, 0x1C}, {0x10, 0x2A}, {0x11, 0x1D}, {0x12, 0x38}, {0x13, 0x45},
    {0x14, 0x3A}, {0x1B, 0x01}, {0x20, 0x39}, {0x21, 0x49}, {0x22, 0x51}, {0x23, 0x4F}, {0x24, 0x47},
    {0x25, 0x4B}, {0x26, 0x48}, {0x27, 0x4D}, {0x28, 0x50}, {0x2C, 0x54}, {0x2D, 0x52}, {0x2E, 0x53},
    {0x90, 0x45}, {0x91, 0x46}, {0xBA, 0x1A}, {0xBB, 0x1B}, {0xBC, 0x33}, {0xBD, 0x35}, {0xBE, 0x34},
    {0xBF, 0x2B}, {0xC0, 0x27}, {0xDB, 0x0C}, {0xDC, 0x29}, {0xDD, 0x0D}, {0xDE, 0x28}, {0xE2, 0x56},
};

// Scan codes of the letter rows, A to Z.
constexpr std::array<std::uint16_t, 26> kLetterScans = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Windows-1252 bytes 0x80..0x9F as code points (0 where undefined).
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Outside 0x80..0x9F a Windows-1252 byte equals its code point. Byte 0x80 becomes 0x20AC; an
// undefined one such as 0x81 becomes 0, which matches no key, so `vkKeyScan` answers -1.
char32_t fromAnsi(std::uint8_t ansi) { return ansi >= 0x80 && ansi < 0xA0 ? kHighControls[ansi - 0x80] : ansi; }

// The shift state goes in the high byte: '@' is AltGr+2, so 6 << 8 | 0x32 = 0x632. The states used
// here stay far below the sign bit, so no result can be mistaken for -1.
std::int16_t scanOf(std::uint16_t virtualKey, std::uint8_t shift) { return std::int16_t(shift << 8 | virtualKey); }

}  // namespace

std::int16_t vkKeyScan(std::uint8_t ansi) {
  const char32_t c = fromAnsi(ansi);
  if (c >= U'0' && c <= U'9') return scanOf(std::uint16_t(c), 0);
  if (c >= U'a' && c <= U'z') return scanOf(std::uint16_t(c - U'a' + 'A'), 0);
  if (c >= U'A' && c <= U'Z') return scanOf(std::uint16_t(c), kShift);
  // Control characters 1 to 26 are Ctrl with a letter: 0x01 gives Ctrl+A, 0x241. The four left out
  // have keys of their own in `kControls`; without the exclusion Tab would come out as Ctrl+I.
  if (c >= 1 && c <= 26 && c != U'\b' && c != U'\t' && c != U'\r' && c != U'\n')
    return scanOf(std::uint16_t(c - 1 + 'A'), kCtrl);
  for (const auto& k : kControls)
    if (k.character == c) return scanOf(k.virtualKey, k.shift);
  for (const auto& k : kSymbols)
    if (k.character == c) return scanOf(k.virtualKey, k.shift);
  return -1;
}

std::uint16_t scanCode(std::uint16_t virtualKey) {
  if (virtualKey >= 'A' && virtualKey <= 'Z') return kLetterScans[virtualKey - 'A'];
  // The digit row runs 1 to 9 and then 0, so '0' needs its own line: '7' gives 6 + 2 = 0x08, '0'
  // gives 0x0B.
  if (virtualKey >= '1' && virtualKey <= '9') return std::uint16_t(virtualKey - '1' + 0x02);
  if (virtualKey == '0') return 0x0B;
  if (virtualKey >= 0x70 && virtualKey <= 0x79) return std::uint16_t(virtualKey - 0x70 + 0x3B);  // F1..F10
  // F11 and F12 do not continue the F1..F10 run, which ends at 0x44.
  if (virtualKey == 0x7A) return 0x57;
  if (virtualKey == 0x7B) return 0x58;
  if (virtualKey >= 0x7C && virtualKey <= 0x7F) return std::uint16_t(virtualKey - 0x7C + 0x64);  // F13..F16
  for (const auto& k : kScans)
    if (k.virtualKey == virtualKey) return k.scan;
  return 0;
}

// Letters and plain digits are answered first, but only without Ctrl or Alt, so that AltGr+E can
// reach the table and give '€'. A shifted digit falls through as well: Shift+7 finds '/'. Ctrl
// with a letter finds no entry and types nothing.
std::optional<char32_t> typedCharacter(std::uint16_t virtualKey, std::uint8_t shiftState) {
  const bool shift = shiftState & kShift;
  const std::uint8_t other = shiftState & kAltGr;
  if (other == 0 && virtualKey >= 'A' && virtualKey <= 'Z')
    return char32_t(shift ? virtualKey : virtualKey - 'A' + 'a');
  if (other == 0 && !shift && virtualKey >= '0' && virtualKey <= '9') return char32_t(virtualKey);
  // Shift is masked out here, so Shift+Tab still types a tab, while Ctrl still tells the line feed
  // from the plain Enter. The symbols below need the exact state.
  for (const auto& k : kControls)
    if (k.virtualKey == virtualKey && k.shift == (shiftState & ~kShift)) return k.character;
  for (const auto& k : kSymbols)
    if (k.virtualKey == virtualKey && k.shift == shiftState) return k.character;
  return std::nullopt;
}

}  // namespace platform::keys
