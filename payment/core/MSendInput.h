#pragma once
// The keystroke sender of the on-screen keypads: a key string in the
// send-keys notation becomes key events for the focused field
// (platform/keys).
//
//   "7"            the key that types 7
//   "+{TAB}"       Shift held around one element (^ Ctrl, % Alt)
//   "(ab)"         each character inside as a plain character
//   "{LEFT 3}"     a named key (or the first character inside) 3 times
//   "~"            Enter
//
// Names are those of KeyNameCode, in any case; a name that is not there
// types the first character between the braces. A "(" or "{" without its
// closing bracket is dropped; a modifier at the very end sends its key down
// and up alone. Characters no key types go as Unicode events.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/keys/KeyboardInput.h"

namespace lumo {

std::uint8_t HiByte(std::int16_t value);
std::uint8_t LoByte(std::int16_t value);

// The virtual key of a key name ("BACKSPACE", "bs", "F5"), 0 when none.
std::uint16_t KeyNameCode(std::string_view name);
bool IsExtendedKey(std::string_view name);

// The events of a key string, in the order they are sent.
std::vector<platform::keys::KeyboardInput> ParseSendKeys(std::string_view keys, bool capsLock);

// Parses the string and hands the events to the focused field at once;
// `wait` is not used (events are delivered before the call returns).
void SendKeysInput(std::string_view keys, bool wait = false);

}  // namespace lumo
