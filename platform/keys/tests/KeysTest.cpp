// The Spanish layout table and key events reaching the focused widget.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/keys/KeyboardInput.h"
#include "platform/keys/KeyboardLayout.h"

namespace platform::keys {
namespace {

// Expected values read as shift state, then key: 0x645 is AltGr (6) with 'E' (0x45). The -1 cases
// are a dead key, absent from the table, and an undefined byte.
TEST(KeyboardLayout, ScansOfTheSpanishLayout) {
  struct Case {
    std::uint8_t ansi;
    std::int16_t scan;
  } cases[] = {
      {'7', 0x37},         {'a', 0x41},  {'A', 0x141},  {'!', 0x131},     {'@', 0x632},  {0xF1, 0xC0} /*ñ*/,
      {0xD1, 0x1C0} /*Ñ*/, {'~', 0x634}, {'\t', 0x09},  {'\r', 0x0D},     {'\n', 0x20D}, {0x80, 0x645} /*€*/,
      {'-', 0xBD},         {'?', 0x1DB}, {0x01, 0x241}, {0xB4, -1} /*´*/, {0x81, -1},
  };
  // The byte is printed as a number because a `uint8_t` would stream as a character.
  for (const auto& c : cases) EXPECT_EQ(vkKeyScan(c.ansi), c.scan) << int(c.ansi);
  EXPECT_EQ(scanCode(0x09), 0x0F);
  EXPECT_EQ(scanCode('7'), 0x08);
  EXPECT_EQ(scanCode('A'), 0x1E);
  EXPECT_EQ(scanCode(0x25), 0x4B);
  EXPECT_EQ(scanCode(0x2A), 0);
}

// The layout makes both fields children of `window`, which deletes them, so the raw pointers need
// no cleanup.
struct TwoFields : ::testing::Test {
  QWidget window;
  QLineEdit* first = new QLineEdit;
  QLineEdit* second = new QLineEdit;
  void SetUp() override {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    // Without an active window the application has no focus widget, and `sendInput` would drop the
    // events.
    QApplication::setActiveWindow(&window);
    first->setFocus();
    // The toggle is static and would otherwise carry over from an earlier test.
    setCapsLock(false);
  }
  // A press and a release (flag 2) of one key.
  static std::vector<KeyboardInput> stroke(std::uint16_t vk) { return {{vk, 0, 0}, {vk, scanCode(vk), 2}}; }
};

// The first batch goes in a single call of 2 + 4 + 2 + 6 = 14 events, since held modifiers are
// forgotten between calls.
TEST_F(TwoFields, EventsTypeIntoTheFocusedFieldAndMoveTheFocus) {
  auto events = stroke('7');
  const std::vector<KeyboardInput> shiftA = {{VK_SHIFT, 0, 0}, {'A', 0, 0}, {'A', 0x1E, 2}, {VK_SHIFT, 0, 2}};
  events.insert(events.end(), shiftA.begin(), shiftA.end());
  // Flag 4 marks a Unicode event; 6 adds the release.
  const std::vector<KeyboardInput> euro = {{0, 0x20AC, 4}, {0, 0x20AC, 6}};
  events.insert(events.end(), euro.begin(), euro.end());
  const std::vector<KeyboardInput> altGr2 = {{VK_CONTROL, 0, 0}, {VK_MENU, 0, 0},    {'2', 0, 0},
                                             {'2', 0x03, 2},     {VK_CONTROL, 0, 2}, {VK_MENU, 0, 2}};
  events.insert(events.end(), altGr2.begin(), altGr2.end());
  EXPECT_EQ(sendInput(events), events.size());
  EXPECT_EQ(first->text(), "7A€@");
  sendInput(stroke(8));
  EXPECT_EQ(first->text(), "7A€");
  sendInput(stroke(9));
  EXPECT_TRUE(second->hasFocus());
  // Shift held turns the Tab into a back tab, which returns the focus to the first field.
  sendInput({{VK_SHIFT, 0, 0}, {9, 0, 0}, {9, 0x0F, 2}, {VK_SHIFT, 0, 2}});
  EXPECT_TRUE(first->hasFocus());
}

// Each stroke is a call of its own, which shows that the toggle outlasts the call. 'B' alone types
// 'b'; Caps Lock turns it into 'B'.
TEST_F(TwoFields, CapsLockTurnsLettersOver) {
  sendInput(stroke(VK_CAPITAL));
  EXPECT_TRUE(capsLockOn());
  sendInput(stroke('B'));
  sendInput(stroke(VK_CAPITAL));
  EXPECT_FALSE(capsLockOn());
  sendInput(stroke('B'));
  EXPECT_EQ(first->text(), "Bb");
}

}  // namespace
}  // namespace platform::keys
