/*
 * Turns a send-keys string into a flat list of key down and up events and passes that list to the
 * platform in one call. A recursive parser takes one element at a time: named keys are looked up
 * in a table, characters are mapped through the keyboard layout, and what has no key goes as
 * UTF-16 units. The parsing steps share the read position, the growing event list and a flag that
 * tells whether an enclosing + already holds Shift.
 */
#include "payment/core/MSendInput.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "platform/basic/Conversions.h"
#include "platform/codepage/Cp1252.h"
#include "platform/codepage/Utf8.h"
#include "platform/keys/KeyboardLayout.h"

namespace lumo {

namespace basic = platform::basic;
namespace keys = platform::keys;
using keys::KeyboardInput;

namespace {

// The count of a key in braces: spaces before it, an exponent allowed.
constexpr basic::NumberSyntax kCountSyntax{" ", false, "Ee"};

// The extended mark is kept per name, not per code, since names can share a code and differ in it:
// BREAK and PAUSE are both 19, but only BREAK is extended.
struct KeyNames {
  std::map<std::string, std::uint16_t> codes;
  std::set<std::string> extended;

  // Names must be given in capitals, because the lookups raise the asked name to capitals first.
  void AddKeyName(std::uint16_t code, const std::string& name, bool isExtended) {
    codes[name] = code;
    if (isExtended) extended.insert(name);
  }

  KeyNames() {
    AddKeyName(8, "BACKSPACE", false);
    AddKeyName(8, "BS", false);
    AddKeyName(8, "BKSP", false);
    AddKeyName(19, "BREAK", true);
    AddKeyName(20, "CAPSLOCK", false);
    AddKeyName(46, "DELETE", true);
    AddKeyName(46, "DEL", true);
    AddKeyName(40, "DOWN", true);
    AddKeyName(35, "END", true);
    AddKeyName(13, "ENTER", false);
    AddKeyName(27, "ESC", false);
    AddKeyName(47, "HELP", false);
    AddKeyName(36, "HOME", true);
    AddKeyName(45, "INS", true);
    AddKeyName(45, "INSERT", true);
    AddKeyName(37, "LEFT", true);
    AddKeyName(144, "NUMLOCK", true);
    AddKeyName(34, "PGDN", true);
    AddKeyName(33, "PGUP", true);
    AddKeyName(19, "PAUSE", false);
    AddKeyName(42, "PRINT", true);
    AddKeyName(44, "PRTSC", true);
    AddKeyName(44, "PRTSCN", true);
    AddKeyName(44, "PRINTSCRN", true);
    AddKeyName(44, "PRINTSCREEN", true);
    AddKeyName(39, "RIGHT", true);
    AddKeyName(145, "SCROLLLOCK", false);
    AddKeyName(41, "SELECT", false);
    AddKeyName(9, "TAB", false);
    AddKeyName(38, "UP", true);
    // F1 gets 112 and F16, the last, 127.
    for (int n = 1; n <= 16; ++n) AddKeyName(std::uint16_t(111 + n), "F" + std::to_string(n), false);
  }
};

const KeyNames& BuildKeyNames() {
  static const KeyNames names;
  return names;
}

std::string upper(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

std::uint8_t ansiOf(char32_t c) {
  std::string utf8;
  platform::utf8::append(utf8, c);
  const std::string ansi = platform::cp1252::fromUtf8(utf8);
  return ansi.empty() ? std::uint8_t('?') : std::uint8_t(ansi[0]);
}

// The leading number of a text, as Val reads it, rounded half to even; a
// count of none or fewer is taken as one keystroke.
long countOf(std::u32string_view piece) {
  std::string ascii;
  for (char32_t c : piece) ascii.push_back(c < 0x80 ? char(c) : '\x01');
  const double value = basic::Val(ascii, kCountSyntax);
  // An infinite or NaN value turns into 0, hence one keystroke, and not into the upper limit
  // below.
  if (!std::isfinite(value)) return 0;
  // A count so large that no one could wait for it is as good as the largest one we send.
  return long(std::clamp(basic::roundHalfEven(value), 0.0, 100000.0));
}

class Parser {
 public:
  Parser(std::u32string keys, bool capsLock) : keys_(std::move(keys)), capsLock_(capsLock) {}

  std::vector<KeyboardInput> run() {
    while (pos_ < keys_.size()) ParseElement();
    return std::move(events_);
  }

 private:
  void ParseElement() {
    // Needed for a modifier that ends the string: ParseModifier calls in here without looking
    // whether anything follows.
    if (pos_ >= keys_.size()) return;
    const char32_t c = keys_[pos_++];
    switch (c) {
      case U'+':
      case U'^':
      case U'%':
        ParseModifier(c);
        break;
      case U'(':
        ParseGroup();
        break;
      case U'{':
        ParseBraces();
        break;
      default:
        SendCharacter(c);
    }
  }

  void ParseModifier(char32_t modifier) {
    const std::uint16_t code = modifier == U'+' ? keys::VK_SHIFT : modifier == U'^' ? keys::VK_CONTROL : keys::VK_MENU;
    AddModifierEvent(code, true);
    // Keeps AddKeyStroke from pressing Shift itself: its release would end the hold too early, and
    // in "+(Ab)" the b would lose its Shift.
    if (modifier == U'+') shiftHeld_ = true;
    ParseElement();
    AddModifierEvent(code, false);
    if (modifier == U'+') shiftHeld_ = false;
  }

  void ParseGroup() {
    const std::size_t open = pos_ - 1;
    const std::size_t close = keys_.find(U')', open);
    // An empty group gives up only its "(": the ")" is read next and typed as a character.
    if (close == std::u32string::npos || close == open + 1) return;
    // The characters are not parsed as elements, so a + or { inside a group is typed, while ~
    // still means Enter.
    for (std::size_t i = open + 1; i < close; ++i) SendCharacter(keys_[i]);
    pos_ = close + 1;
  }

  void ParseBraces() {
    const std::size_t open = pos_ - 1;
    // The search skips the first character inside, so "{}}" types a closing brace and the text
    // inside is never empty.
    const std::size_t close = open + 2 <= keys_.size() ? keys_.find(U'}', open + 2) : std::u32string::npos;
    if (close == std::u32string::npos) return;
    const std::u32string inside = keys_.substr(open + 1, close - open - 1);
    pos_ = close + 1;
    const std::size_t blank = inside.find(U' ');
    const std::u32string name = inside.substr(0, blank);
    long count = 0;
    if (blank != std::u32string::npos) {
      const std::u32string rest = inside.substr(blank + 1);
      count = countOf(rest.substr(0, rest.find(U' ')));
    }
    std::string asciiName;
    for (char32_t c : name) asciiName.push_back(c < 0x80 ? char(c) : '\x01');
    std::uint16_t code = KeyNameCode(asciiName);
    bool shift = false, ctrlAlt = false, extended = false;
    if (code != 0) {
      extended = IsExtendedKey(asciiName);
    } else {
      // Takes the first character of the whole inside, not of the name: for "{ }" the name is
      // empty, yet a space is typed.
      const std::int16_t scan = keys::vkKeyScan(ansiOf(inside.empty() ? U'?' : inside[0]));
      code = LoByte(scan);
      shift = HiByte(scan) & keys::kShift;
      ctrlAlt = HiByte(scan) & (keys::kCtrl | keys::kAlt);
    }
    // Without a count the value is still 0 here, and the key is struck once.
    for (long i = 0; i < std::max(count, 1L); ++i) AddKeyStroke(code, shift, extended, ctrlAlt);
  }

  void SendCharacter(char32_t c) {
    if (c < 256) {
      const std::int16_t scan = c == U'~' ? 13 : keys::vkKeyScan(std::uint8_t(c));
      if (scan != -1) {
        bool shift = HiByte(scan) & keys::kShift;
        // Caps Lock already reverses the case of these letters: with it on, A needs no Shift and a
        // does.
        if (capsLock_ && ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'))) shift = !shift;
        const bool ctrlAlt = HiByte(scan) & (keys::kCtrl | keys::kAlt);
        AddKeyStroke(LoByte(scan), shift, false, ctrlAlt);
        return;
      }
    }
    AddUnicodeCharacter(c);
  }

  // Modifiers enclose the key: a shifted key gives Shift down, key down, key up, Shift up, or just
  // the middle two while a + holds Shift.
  void AddKeyStroke(std::uint16_t code, bool shift, bool extended, bool ctrlAlt) {
    const bool ownShift = shift && !shiftHeld_;
    if (ownShift) AddModifierEvent(keys::VK_SHIFT, true);
    if (ctrlAlt) {
      AddModifierEvent(keys::VK_CONTROL, true);
      AddModifierEvent(keys::VK_MENU, true);
    }
    events_.push_back({code, 0, extended ? keys::KEYEVENTF_EXTENDEDKEY : 0});
    events_.push_back({code, keys::scanCode(code), keys::KEYEVENTF_KEYUP});
    if (ctrlAlt) {
      AddModifierEvent(keys::VK_CONTROL, false);
      AddModifierEvent(keys::VK_MENU, false);
    }
    if (ownShift) AddModifierEvent(keys::VK_SHIFT, false);
  }

  void AddModifierEvent(std::uint16_t code, bool down) {
    events_.push_back({code, 0, down ? 0u : keys::KEYEVENTF_KEYUP});
  }

  // Characters beyond the 16 bits of a Windows character go as their UTF-16 halves.
  void AddUnicodeCharacter(char32_t c) {
    std::u16string units;
    if (c > 0xFFFF) {
      // For U+1F600 the offset is 0xF600, which gives 0xD83D here and 0xDE00 from its low ten
      // bits.
      units.push_back(char16_t(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(char16_t(c));
    }
    for (char16_t unit : units) {
      events_.push_back({0, unit, keys::KEYEVENTF_UNICODE});
      events_.push_back({0, unit, keys::KEYEVENTF_UNICODE | keys::KEYEVENTF_KEYUP});
    }
  }

  std::u32string keys_;
  bool capsLock_;
  std::size_t pos_ = 0;
  bool shiftHeld_ = false;
  std::vector<KeyboardInput> events_;
};

}  // namespace

// For 0x0141 the high byte is 1 and the low byte 0x41.
std::uint8_t HiByte(std::int16_t value) { return std::uint8_t((std::uint16_t(value) >> 8) & 0xFF); }
std::uint8_t LoByte(std::int16_t value) { return std::uint8_t(std::uint16_t(value) & 0xFF); }

// 0 can stand for "no such name" because no table entry has that code; ParseBraces relies on this
// to fall back to a character.
std::uint16_t KeyNameCode(std::string_view name) {
  const auto& names = BuildKeyNames();
  const auto found = names.codes.find(upper(name));
  return found == names.codes.end() ? 0 : found->second;
}

bool IsExtendedKey(std::string_view name) { return BuildKeyNames().extended.count(upper(name)) > 0; }

std::vector<KeyboardInput> ParseSendKeys(std::string_view keys, bool capsLock) {
  return Parser(platform::utf8::codePoints(keys), capsLock).run();
}

void SendKeysInput(std::string_view keys, bool /*wait*/) {
  // Caps Lock is read once, before parsing, so a change during the call does not alter the events.
  const auto events = ParseSendKeys(keys, platform::keys::capsLockOn());
  if (!events.empty()) platform::keys::sendInput(events);
}

}  // namespace lumo
