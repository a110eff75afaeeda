/*
 * Turns a list of synthetic key events into Qt key events and sends them one by one to the widget
 * with the focus. Each `sendInput` call builds its own `Keyboard`, so held modifiers last for that
 * call only, while the Caps Lock toggle is static and outlives it. An event first updates the held
 * keys, then gets its text from the layout, then is sent.
 */
#include "platform/keys/KeyboardInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cctype>

#include "platform/keys/KeyboardLayout.h"

namespace platform::keys {

namespace {

bool& capsLock() {
  static bool on = false;
  return on;
}

struct NamedKey {
  std::uint16_t virtualKey;
  int qtKey;
};

constexpr NamedKey kNamedKeys[] = {
    {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},        {0x0D, Qt::Key_Return}, {0x10, Qt::Key_Shift},
    {0x11, Qt::Key_Control},   {0x12, Qt::Key_Alt},        {0x13, Qt::Key_Pause},  {0x14, Qt::Key_CapsLock},
    {0x1B, Qt::Key_Escape},    {0x20, Qt::Key_Space},      {0x21, Qt::Key_PageUp}, {0x22, Qt::Key_PageDown},
    {0x23, Qt::Key_End},       {0x24, Qt::Key_Home},       {0x25, Qt::Key_Left},   {0x26, Qt::Key_Up},
    {0x27, Qt::Key_Right},     {0x28, Qt::Key_Down},       {0x29, Qt::Key_Select}, {0x2A, Qt::Key_Print},
    {0x2C, Qt::Key_Print},     {0x2D, Qt::Key_Insert},     {0x2E, Qt::Key_Delete}, {0x2F, Qt::Key_Help},
    {0x90, Qt::Key_NumLock},   {0x91, Qt::Key_ScrollLock},
};

// Letters and digits pass straight through because Qt's codes for them equal their ASCII values.
// Function keys are an offset from F1: 0x74 - 0x70 = 4 gives F5.
int qtKeyOf(std::uint16_t virtualKey, bool shift) {
  // Must precede the table search, which would answer Key_Tab; Qt moves the focus backwards on
  // Key_Backtab.
  if (virtualKey == 0x09 && shift) return Qt::Key_Backtab;
  if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z')) return virtualKey;
  if (virtualKey >= 0x70 && virtualKey <= 0x7F) return Qt::Key_F1 + (virtualKey - 0x70);
  for (const auto& k : kNamedKeys)
    if (k.virtualKey == virtualKey) return k.qtKey;
  return Qt::Key_unknown;
}

class Keyboard {
 public:
  bool deliver(const KeyboardInput& input) {
    const bool up = input.dwFlags & KEYEVENTF_KEYUP;
    // Unicode events skip the layout and Caps Lock: `wScan` is one UTF-16 unit, taken as the text
    // itself.
    if (input.dwFlags & KEYEVENTF_UNICODE) {
      const QString text(QChar(char16_t(input.wScan)));
      return post(up ? QEvent::KeyRelease : QEvent::KeyPress, Qt::Key_unknown, text);
    }
    // The state changes before the event is built, so a Shift press already carries the Shift
    // modifier and its release no longer does.
    switch (input.wVk) {
      case VK_SHIFT:
        shift_ = !up;
        break;
      case VK_CONTROL:
        ctrl_ = !up;
        break;
      case VK_MENU:
        alt_ = !up;
        break;
      case VK_CAPITAL:
        // Only the press switches the toggle; acting on the release too would undo it within one
        // stroke.
        if (!up) capsLock() = !capsLock();
        break;
      default:
        break;
    }
    QString text;
    if (const auto c = typedCharacter(input.wVk, shiftState())) {
      char32_t typed = *c;
      // The bound keeps the value in the range `isalpha` accepts. Case is swapped, not forced up:
      // with Caps Lock on, Shift+A types 'a'.
      if (capsLock() && typed < 0x80 && std::isalpha(int(typed)))
        typed = std::isupper(int(typed)) ? char32_t(std::tolower(int(typed))) : char32_t(std::toupper(int(typed)));
      text = QString::fromUcs4(&typed, 1);
    }
    return post(up ? QEvent::KeyRelease : QEvent::KeyPress, qtKeyOf(input.wVk, shift_), text);
  }

 private:
  std::uint8_t shiftState() const {
    return std::uint8_t((shift_ ? kShift : 0) | (ctrl_ ? kCtrl : 0) | (alt_ ? kAlt : 0));
  }

  Qt::KeyboardModifiers modifiers() const {
    Qt::KeyboardModifiers m;
    if (shift_) m |= Qt::ShiftModifier;
    // AltGr types its character; only Ctrl or Alt alone are modifiers.
    if (ctrl_ && !alt_) m |= Qt::ControlModifier;
    if (alt_ && !ctrl_) m |= Qt::AltModifier;
    return m;
  }

  // `sendEvent` returns after the widget has handled the event, so the event can live on the stack
  // and a Tab has moved the focus before the next event looks it up. True means sent, not
  // accepted.
  bool post(QEvent::Type type, int key, const QString& text) {
    QWidget* target = QApplication::focusWidget();
    if (!target) return false;
    QKeyEvent event(type, key, modifiers(), text);
    QApplication::sendEvent(target, &event);
    return true;
  }

  bool shift_ = false, ctrl_ = false, alt_ = false;
};

}  // namespace

std::size_t sendInput(const std::vector<KeyboardInput>& events) {
  Keyboard keyboard;
  std::size_t delivered = 0;
  for (const auto& e : events) delivered += keyboard.deliver(e);
  return delivered;
}

bool capsLockOn() { return capsLock(); }
void setCapsLock(bool on) { capsLock() = on; }

}  // namespace platform::keys
