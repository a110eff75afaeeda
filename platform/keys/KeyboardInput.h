#pragma once
// Synthetic keyboard input (SendInput): a list of key events, each a
// virtual key or a Unicode character going down or up, delivered in order
// to the widget that has the focus as Qt key events. Modifier keys (Shift,
// Ctrl, Alt) sent down stay held for the events after them until sent up;
// Ctrl with Alt is AltGr. Characters come from the Spanish layout
// (KeyboardLayout.h).
#include <cstdint>
#include <vector>

namespace platform::keys {

inline constexpr std::uint32_t KEYEVENTF_EXTENDEDKEY = 1;
inline constexpr std::uint32_t KEYEVENTF_KEYUP = 2;
inline constexpr std::uint32_t KEYEVENTF_UNICODE = 4;

inline constexpr std::uint16_t VK_SHIFT = 16;
inline constexpr std::uint16_t VK_CONTROL = 17;
inline constexpr std::uint16_t VK_MENU = 18;
inline constexpr std::uint16_t VK_CAPITAL = 20;

// KEYBDINPUT (time and extra information are always 0).
struct KeyboardInput {
  std::uint16_t wVk = 0;
  std::uint16_t wScan = 0;
  std::uint32_t dwFlags = 0;
  bool operator==(const KeyboardInput&) const = default;
};

// Delivers the events to the focused widget of the application; events with
// nobody focused are dropped, as the system drops input nobody takes.
// Returns the number of events delivered.
std::size_t sendInput(const std::vector<KeyboardInput>& events);

// The Caps Lock toggle. Linux gives a program no portable way to read the
// keyboard's light, so the layer keeps the state itself: off at start,
// switched by each VK_CAPITAL press it delivers and by `setCapsLock`.
bool capsLockOn();
void setCapsLock(bool on);

}  // namespace platform::keys
