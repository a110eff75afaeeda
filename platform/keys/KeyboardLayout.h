#pragma once
// The keyboard layout the synthetic keystrokes are typed on: a fixed table
// of the Spanish PC layout (105 keys, AltGr), standing in for the system's
// layout functions. Virtual-key codes are the Windows ones (VK_TAB 9,
// 'A' 0x41, VK_OEM_3 0xC0 for the Ñ key, ...).
#include <cstdint>
#include <optional>

namespace platform::keys {

// Shift states of a key scan: the high byte of VkKeyScan.
inline constexpr std::uint8_t kShift = 1;
inline constexpr std::uint8_t kCtrl = 2;
inline constexpr std::uint8_t kAlt = 4;

// VkKeyScanA: the virtual key in the low byte and the shift state in the
// high byte that type the Windows-1252 character `ansi`; -1 when no key of
// the layout types it.
std::int16_t vkKeyScan(std::uint8_t ansi);

// MapVirtualKey with MAPVK_VK_TO_VSC: the key's scan code, 0 when it has none.
std::uint16_t scanCode(std::uint16_t virtualKey);

// The character a key types with a shift state (kShift, kCtrl | kAlt for
// AltGr), as a Unicode code point; nothing for a key that types none.
std::optional<char32_t> typedCharacter(std::uint16_t virtualKey, std::uint8_t shiftState);

}  // namespace platform::keys
