// The keystroke sender: event lists of the send-keys notation, and keys
// typed into a real field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include "payment/core/MSendInput.h"

namespace lumo {
namespace {

using platform::keys::KeyboardInput;

// Checks the send-keys parser by comparing whole event lists, then checks the sender by the text a
// focused field ends up with. The table builds its expected lists from small helpers for presses
// and releases, so a row passes only if keys, scan codes, flags and order all agree. The parser is
// given the caps lock state as an argument, which lets the table run without a keyboard or window.
constexpr std::uint16_t kShift = 16, kCtrl = 17, kAlt = 18;
KeyboardInput down(std::uint16_t vk, std::uint32_t flags = 0) { return {vk, 0, flags}; }
KeyboardInput up(std::uint16_t vk, std::uint16_t scan) { return {vk, scan, 2}; }
// Unlike the release of an ordinary key, a modifier's release is expected with scan code 0.
KeyboardInput modUp(std::uint16_t vk) { return {vk, 0, 2}; }

TEST(SendKeys, EventListsOfTheNotation) {
  const auto tab = std::vector<KeyboardInput>{down(9), up(9, 0x0F)};
  const auto left = std::vector<KeyboardInput>{down(37, 1), up(37, 0x4B)};
  struct Case {
    const char* keys;
    bool caps;
    std::vector<KeyboardInput> events;
  } cases[] = {
      {"7", false, {down('7'), up('7', 0x08)}},
      {"+{TAB}", false, {down(kShift), down(9), up(9, 0x0F), modUp(kShift)}},
      {"{BACKSPACE}", false, {down(8), up(8, 0x0E)}},
      {"{bs}", false, {down(8), up(8, 0x0E)}},
      {"{BkSp}", false, {down(8), up(8, 0x0E)}},
      {"A", false, {down(kShift), down('A'), up('A', 0x1E), modUp(kShift)}},
      {"A", true, {down('A'), up('A', 0x1E)}},
      {"+a", false, {down(kShift), down('A'), up('A', 0x1E), modUp(kShift)}},
      {"~", false, {down(13), up(13, 0x1C)}},
      {"{~}", false, {down(kCtrl), down(kAlt), down('4'), up('4', 0x05), modUp(kCtrl), modUp(kAlt)}},
      {"{LEFT 3}", false, {left[0], left[1], left[0], left[1], left[0], left[1]}},
      {"{TAB 0}", false, tab},
      {"{TAB x}", false, tab},
      {"{TAB 1.5}", false, {tab[0], tab[1], tab[0], tab[1]}},
      {"{TAB 2.5}", false, {tab[0], tab[1], tab[0], tab[1]}},
      {"{}}", false, {down(kCtrl), down(kAlt), down(0xBF), up(0xBF, 0x2B), modUp(kCtrl), modUp(kAlt)}},
      {"{", false, {}},
      {"(", false, {}},
      {"(ab)", false, {down('A'), up('A', 0x1E), down('B'), up('B', 0x30)}},
      {"()", false, {down(kShift), down('9'), up('9', 0x0A), modUp(kShift)}},
      {"€", false, {{0, 0x20AC, 4}, {0, 0x20AC, 6}}},
      {"", false, {}},
      {"+", false, {down(kShift), modUp(kShift)}},
      {"{UNKNOWN}", false, {down(kShift), down('U'), up('U', 0x16), modUp(kShift)}},
      {"^%x", false, {down(kCtrl), down(kAlt), down('X'), up('X', 0x2D), modUp(kAlt), modUp(kCtrl)}},
  };
  // Counts of 0 or x still give one press, and both 1.5 and 2.5 give two, so a half goes to the
  // even number.
  for (const auto& c : cases) EXPECT_EQ(ParseSendKeys(c.keys, c.caps), c.events) << c.keys << " caps " << c.caps;
}

TEST(SendKeys, ALargeCountDoesNotRunPastTheList) {
  EXPECT_EQ(ParseSendKeys("{a 5000}", false).size(), 10000u);
  // Each repeat is a press and a release, so 200000 events mean the count was held at 100000.
  EXPECT_EQ(ParseSendKeys("{a 99999999999}", false).size(), 200000u);
}

TEST(SendKeys, KeysTypeIntoTheFocusedField) {
  QLineEdit field;
  field.show();
  QApplication::setActiveWindow(&field);
  field.setFocus();
  // The three calls build on one another: 12 loses its 2 to the backspace, then ñ, a shifted A and
  // € follow the 1. The parentheses only group and type nothing.
  SendKeysInput("12");
  SendKeysInput("{BACKSPACE}");
  SendKeysInput("(ñ)+a€");
  EXPECT_EQ(field.text(), "1ñA€");
}

}  // namespace
}  // namespace lumo
