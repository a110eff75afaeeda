// The level editor against the machine stand-in: each mode's rows, typing
// through the keypad and Enter, what reaches the machine or the registry,
// the fields refused before anything is stored, and the window's growth.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "payment/screens/Maximos.h"
#include "payment/screens/tests/ScreenFixture.h"
#include "payment/tests/WindowPictures.h"
#include "platform/forms/Twips.h"
#include "platform/registry/Registry.h"

namespace lumo {
namespace {

using namespace lumo::testing;
using namespace wire;
namespace registry = platform::registry;

// Each test starts with the machine loaded and the record of received commands cleared, so sent()
// does not count the commands of the start-up.
struct LevelEditor : ScreenMachine {
  void SetUp() override {
    ScreenMachine::SetUp();
    startAndLoad();
    server.clearReceived();
  }
  // Plays a string of keys on the window: > and < click the buttons that change field, S clicks
  // Supr, and E sends Return to whichever widget has the focus, so the window must be shown. Any
  // other character must be a digit from 0 to 9, because it indexes Bot directly.
  void press(Maximos& w, const std::string& keys) {
    for (char c : keys) {
      if (c == '>')
        QTest::mouseClick(w.cmdPos, Qt::LeftButton);
      else if (c == '<')
        QTest::mouseClick(w.cmdAnt, Qt::LeftButton);
      else if (c == 'S')
        QTest::mouseClick(w.cmdSupr, Qt::LeftButton);
      else if (c == 'E')
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      else
        QTest::mouseClick(w.Bot[c - '0'], Qt::LeftButton);
    }
  }
  static std::vector<std::string> texts(const std::vector<QLineEdit*>& fields) {
    std::vector<std::string> t;
    for (auto* f : fields) t.push_back(f->text().toStdString());
    return t;
  }
  // Reads one stored level, whose registry value is named by the denomination in cents. A missing
  // value fails the expectation but does not stop the test.
  std::uint32_t storedInitial(std::int32_t cents) {
    registry::Value v;
    EXPECT_EQ(registry::queryValue("SOFTWARE\\Tillwarden\\TWLumo", std::to_string(cents), v), registry::kSuccess);
    return v.dword;
  }
};

TEST_F(LevelEditor, MaximaTypedOnTheKeypadGoToTheMachine) {
  Maximos w;
  w.DG = &dg;
  w.swMode = "MAX";
  whileShown(w, [&] {
    EXPECT_EQ(texts(w.txtC), (std::vector<std::string>{"500", "500", "500"}));
    EXPECT_EQ(texts(w.txtN), (std::vector<std::string>{"50", "50"}));
    EXPECT_EQ(w.LblCoin[2]->text().toStdString(), dg.Formateja(5));
    EXPECT_EQ(QApplication::focusWidget(), w.txtC[0]);
    // The first digit replaces the selected value; Supr takes the last one
    // back; << and >> and Enter move between fields, coins then notes.
    press(w, "129S>007E3>><8");
    // 129 less its last digit leaves 12; 007 stays as typed; Enter moves on to the third coin for
    // the 3. Two steps forward and one back then land on the first note, which takes the 8, and
    // the second note keeps its 50.
    EXPECT_EQ(texts(w.txtC), (std::vector<std::string>{"12", "007", "3"}));
    EXPECT_EQ(texts(w.txtN), (std::vector<std::string>{"8", "50"}));
    writeWindowPicture(w, "Maximos-MAX");
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
  });
  w.unload();
  ASSERT_EQ(sent(C_SETMAXLEVEL).size(), 1u);
  // One command carries every row, coins then notes, the untouched 50 included. The levels go as
  // numbers, so the text 007 arrives as 7.
  EXPECT_EQ(sent(C_SETMAXLEVEL)[0], (std::vector<std::string>{"1,2,5,500,1000", "12,7,3,8,50"}));
  EXPECT_EQ(server.machine().find(2, true)->maxLevel, 7);
  EXPECT_EQ(dg.Maxims(3), 8);  // refreshed from the machine
  EXPECT_TRUE(boxes.empty());
}

TEST_F(LevelEditor, InitialLevelsGoToTheRegistryOnly) {
  // The first two coins differ on purpose: the single coin row has to show 40, not 30. Index 4 is
  // the second note, after three coins and the 500 note.
  dg.setInicials(0, 40);
  dg.setInicials(1, 30);
  dg.setInicials(4, 9);
  Maximos w;
  w.DG = &dg;
  w.swMode = "INI";
  whileShown(w, [&] {
    ASSERT_EQ(w.txtC.size(), 1u);
    EXPECT_EQ(w.LblCoin[0]->text(), "Todas");
    EXPECT_EQ(w.txtC[0]->text(), "40");  // the first coin's
    EXPECT_EQ(w.txtN[1]->text(), "9");
    writeWindowPicture(w, "Maximos-INI");
    // 25 replaces the selected 40, two steps lead past the first note to the second, and 6
    // replaces its 9.
    press(w, "25>>6");
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
  });
  w.unload();
  // The one coin row is stored for each of the three coins.
  for (std::uint8_t k = 0; k < 3; ++k) EXPECT_EQ(dg.Inicials(k), 25) << int(k);
  EXPECT_EQ(dg.Inicials(4), 6);
  EXPECT_EQ(storedInitial(2), 25u);
  EXPECT_EQ(storedInitial(1000), 6u);
  for (int code : {C_SETMAXLEVEL, C_SETLOWLEVELNOTES, C_SETPROPERTY}) EXPECT_TRUE(sent(code).empty()) << code;
}

TEST_F(LevelEditor, AlarmLevelsGoToTheMachineInAnyOtherMode) {
  // "xyz" is no known mode and must behave just as "LOW" does.
  for (const char* mode : {"LOW", "xyz"}) {
    SCOPED_TRACE(mode);
    // The round before left 3 and 5 on the notes, so both are set again at the machine and read
    // back. The record is cleared after that, so that only the window's own commands are counted.
    server.machine().find(500, false)->lowLevel = 0;
    server.machine().find(1000, false)->lowLevel = 4;
    dg.RefrescaMinims();
    server.clearReceived();
    Maximos w;
    w.DG = &dg;
    w.swMode = mode;
    whileShown(w, [&] {
      // Compared with the client's value and not a fixed number, since the coin level is not set
      // back between rounds.
      EXPECT_EQ(w.txtC[0]->text().toStdString(), std::to_string(dg.LowCoin()));
      EXPECT_EQ(texts(w.txtN), (std::vector<std::string>{"0", "4"}));
      press(w, "12>3>5");
      QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
    });
    w.unload();
    ASSERT_EQ(sent(C_SETPROPERTY).size(), 1u);
    EXPECT_EQ(sent(C_SETPROPERTY)[0], (std::vector<std::string>{"18", "12"}));
    EXPECT_EQ(sent(C_SETLOWLEVELNOTES)[0], (std::vector<std::string>{"500,1000", "3,5"}));
    EXPECT_EQ(dg.LowCoin(), 12);
    EXPECT_EQ(dg.LowNotes(4), 5);
  }
}

TEST_F(LevelEditor, ABadFieldIsRefusedBeforeAnythingIsStored) {
  // The texts are empty, not a number, below zero, or one past the limit, which is 32767 for MAX
  // and INI but 255 for LOW.
  struct Case {
    const char* mode;
    bool coin;
    std::size_t row;
    const char* text;
    const char* message;
  } cases[] = {
      {"MAX", true, 1, "", "Escriba un número de piezas entre 0 y 32767."},
      {"MAX", false, 1, "32768", "Escriba un número de piezas entre 0 y 32767."},
      {"LOW", true, 0, "256", "Escriba un número de piezas entre 0 y 255."},
      {"INI", false, 0, "-1", "Escriba un número de piezas entre 0 y 32767."},
      {"INI", true, 0, "1a", "Escriba un número de piezas entre 0 y 32767."},
  };
  // In the case with -1 the coin row holds a good 1. Were fields stored one by one, this level
  // would become 1 before the note was refused.
  const std::int16_t initial = dg.Inicials(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.text);
    boxes.clear();
    server.clearReceived();
    Maximos w;
    w.DG = &dg;
    w.swMode = c.mode;
    whileShown(w, [&] {
      if (!c.coin) w.txtC[0]->setText("1");  // a good field before the bad one
      QLineEdit* bad = (c.coin ? w.txtC : w.txtN)[c.row];
      // Set directly, because the keys that press() knows cannot type a minus sign or a letter.
      bad->setText(c.text);
      QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
      EXPECT_TRUE(w.isVisible());
      EXPECT_EQ(boxes, std::vector<std::string>{c.message});
      // The field at fault takes the focus, ready to be corrected, and the window stays open until
      // Cancel below.
      EXPECT_EQ(w.focusWidget(), bad);
      QTest::mouseClick(w.cmdCancelar, Qt::LeftButton);
    });
    w.unload();
    for (int code : {C_SETMAXLEVEL, C_SETLOWLEVELNOTES, C_SETPROPERTY}) EXPECT_TRUE(sent(code).empty()) << code;
    EXPECT_EQ(dg.Inicials(0), initial);
  }
}

struct EuroLevelEditor : ScreenMachine {
  EuroLevelEditor() : ScreenMachine(standins::controller::MachineConfig::euro()) {}
};

TEST_F(EuroLevelEditor, TheWindowGrowsWithTheRowsNeverBelowItsDesign) {
  startAndLoad();
  namespace forms = platform::forms;
  int designHeight = 0;
  {
    Maximos w;
    w.DG = &dg;
    w.swMode = "LOW";  // one coin row, seven notes
    designHeight = w.Height();
    whileShown(w, [&] {
      // Seven rows need 840 + 2400 + 405 + 870 = 4515, the longer column counting. If the design
      // is taller than that, the height stays as designed.
      EXPECT_EQ(w.Height(), std::max(designHeight, 840 + 6 * 400 + 405 + 870));
      QTest::mouseClick(w.cmdCancelar, Qt::LeftButton);
    });
  }
  Maximos w;
  w.DG = &dg;
  w.swMode = "MAX";  // eight coins
  whileShown(w, [&] {
    ASSERT_EQ(w.txtC.size(), 8u);
    EXPECT_EQ(w.txtC[7]->y(), forms::pixelsFromTwips(840 + 7 * 400 + 45));
    // Eight rows need 4915, which is 400 more than seven. There is no std::max here, so this holds
    // only if the design is lower, as the next check confirms.
    EXPECT_EQ(w.Height(), 840 + 7 * 400 + 405 + 870);
    EXPECT_GT(w.Height(), designHeight);
    writeWindowPicture(w, "Maximos-MAX-euro");
    QTest::mouseClick(w.cmdCancelar, Qt::LeftButton);
  });
  w.unload();
  EXPECT_TRUE(sent(C_SETMAXLEVEL).empty());
}

}  // namespace
}  // namespace lumo
