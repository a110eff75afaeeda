/*
 * Drives a keypad of BotonQLGrafico buttons as a user would and checks what lands in three text
 * fields. A tap raises the button's Click, the window passes that key's string to its
 * KeystrokeSender, and the test double turns the string into key presses on the focused widget.
 * This works because the focus stays in a field while a button is clicked; a button that took it
 * would receive its own keystroke. Both ends are checked: the texts and focus of the fields, and
 * the exact list of strings sent.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <map>

#include "keybutton/BotonQLGrafico.h"
#include "platform/forms/Twips.h"

using namespace keybutton;

namespace {

// What the keypad needs of the keystroke sender: a key string typed into
// whatever has the focus.
class KeystrokeSender {
 public:
  virtual ~KeystrokeSender() = default;
  virtual void send(const std::string& keys) = 0;
};

// Test double: records each key string and delivers it to the focused widget
// as the key presses the system's input queue would deliver.
class FocusedFieldTyper : public KeystrokeSender {
 public:
  void send(const std::string& keys) override {
    sent.push_back(keys);
    QWidget* target = QApplication::focusWidget();
    // The string is already recorded here, so `sent` also holds keys tapped while nothing had the
    // focus.
    if (!target) return;
    // The three named keys must match whole; any other string is typed character by character,
    // braces included.
    if (keys == "{BACKSPACE}")
      QTest::keyClick(target, Qt::Key_Backspace);
    else if (keys == "{TAB}")
      QTest::keyClick(target, Qt::Key_Tab);
    else if (keys == "+{TAB}")
      QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
    else
      for (const char c : keys) QTest::keyClick(target, c);
  }
  std::vector<std::string> sent;
};

// A window with three fields and the thirteen-key keypad of the parameters
// window, placed in twips.
class KeypadWindow : public QWidget {
 public:
  // The sender is kept by reference and must outlive the window.
  explicit KeypadWindow(KeystrokeSender& sender) : sender_(sender) {
    resize(platform::forms::pixelsFromTwips(8535), platform::forms::pixelsFromTwips(8490));
    for (int i = 0; i < 3; ++i) {
      auto* field = new QLineEdit(this);
      platform::forms::moveInTwips(*field, 600, 1290 + i * 600, 1500, 300);
      fields.push_back(field);
    }
    setTabOrder(fields[0], fields[1]);
    setTabOrder(fields[1], fields[2]);
    const double columns[] = {5370, 6090, 6810};
    const double rows[] = {2730, 2010, 1290};
    // Rows run from the bottom up: key 7 has column index 6 % 3 = 0 and row index 6 / 3 = 2, so it
    // sits at 5370, 1290, the top left.
    for (int n = 1; n <= 9; ++n)
      addKey("Bot" + std::to_string(n), " " + std::to_string(n) + " ", columns[(n - 1) % 3], rows[(n - 1) / 3], 705,
             705, std::to_string(n));
    addKey("Bot0", " 0 ", 5370, 3450, 1425, 705, "0");
    addKey("cmdSupr", "Supr", 6810, 3450, 705, 705, "{BACKSPACE}");
    addKey("cmdAnt", "<<", 7530, 1290, 705, 705, "+{TAB}");
    addKey("cmdPos", ">>", 7530, 2010, 705, 2145, "{TAB}");
  }

  BotonQLGrafico* key(const std::string& name) { return keys_.at(name); }
  std::vector<QLineEdit*> fields;

 private:
  void addKey(const std::string& name, const std::string& caption, double left, double top, double width, double height,
              std::string keys) {
    auto* key = new BotonQLGrafico(this);
    key->setObjectName(QString::fromStdString(name));
    platform::forms::moveInTwips(*key, left, top, width, height);
    key->initNew();
    key->put_Caption(caption);
    key->putref_Fuente(std::make_shared<StdFont>("Arial", 9.75, true));
    key->put_BackColor(0x00FFFFFF);
    // `keys` is captured by value because the lambda runs after addKey has returned.
    connect(key, &BotonQLGrafico::Click, this, [this, keys] { sender_.send(keys); });
    keys_[name] = key;
  }

  KeystrokeSender& sender_;
  std::map<std::string, BotonQLGrafico*> keys_;
};

}  // namespace

TEST(KeypadHost, KeysTypeIntoTheFocusedField) {
  FocusedFieldTyper typer;
  KeypadWindow window(typer);
  window.show();
  QApplication::setActiveWindow(&window);
  // Without an active window no widget has the application's focus, and the typer would deliver
  // nothing.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.fields[0]->setFocus();

  auto tap = [&](const std::string& name) {
    BotonQLGrafico* key = window.key(name);
    // The click goes to the window, not to the key, so Qt itself finds the button under the point
    // and applies its focus policy, as with a real mouse; the focus checks depend on this.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, key->mapTo(&window, QPoint(10, 10)));
  };
  tap("Bot7");
  tap("Bot8");
  tap("Bot0");
  tap("cmdSupr");
  EXPECT_EQ(window.fields[0]->text(), "78");
  EXPECT_TRUE(window.fields[0]->hasFocus()) << "the keys never take the focus";
  tap("cmdPos");
  EXPECT_TRUE(window.fields[1]->hasFocus());
  tap("Bot4");
  // No mouse is involved, yet Click is expected all the same: "5" must appear in the second field
  // and among the strings sent.
  window.key("Bot5")->SimulaClick();
  tap("cmdPos");
  tap("Bot1");
  tap("cmdAnt");
  tap("cmdAnt");
  tap("Bot9");
  EXPECT_EQ(window.fields[1]->text(), "45");
  EXPECT_EQ(window.fields[2]->text(), "1");
  // A field reached by Tab has its text selected, so the digit replaces it.
  EXPECT_EQ(window.fields[0]->text(), "9");
  EXPECT_TRUE(window.fields[0]->hasFocus());
  if (const QByteArray folder = qgetenv("KEYBUTTON_PICTURES"); !folder.isEmpty())
    window.grab().save(QString::fromUtf8(folder) + "/keypad.png");
  EXPECT_EQ(typer.sent, (std::vector<std::string>{"7", "8", "0", "{BACKSPACE}", "{TAB}", "4", "5", "{TAB}", "1",
                                                  "+{TAB}", "+{TAB}", "9"}));
}
