// The cash-box closing window against the machine stand-in: both closings
// through the wait window with their outputs in cents, the amount field in
// the locale's currency format, LastZValue, and the amounts refused.
#include <gtest/gtest.h>

#include <QLocale>
#include <QTest>

#include "payment/screens/CierreCaja.h"
#include "payment/screens/tests/ScreenFixture.h"
#include "payment/tests/WindowPictures.h"

namespace lumo {
namespace {

using namespace lumo::testing;
using namespace wire;

// Gives each test a machine with a known stock of 9300 cents: 300 in coins and 9000 in notes. The
// levels are set before startAndLoad, and the frames of that start are then dropped, so what a
// test finds in the server's record comes from its own closing. The tests drive a CierreCaja
// through whileShown, then compare the frames sent, the window's outputs and the value kept in dg.
struct CashBoxClosing : ScreenMachine {
  void SetUp() override {
    ScreenMachine::SetUp();
    // Coins 1, 2, 5 and notes 500, 1000 in the change stock.
    setLevel(1, 100);
    setLevel(2, 50);
    setLevel(5, 20);
    setLevel(500, 10, false);
    setLevel(1000, 4, false);
    startAndLoad();
    server.clearReceived();
  }
  QString currency(double units) { return QLocale().toCurrencyString(units, QString(), 2); }
  // Fields of the first such frame, or an empty list if none was sent, so a test can tell "no
  // emptying" without indexing into nothing.
  std::vector<std::string> emptying() {
    auto frames = sent(C_EMPTYDEVICESPECIFIC);
    return frames.empty() ? std::vector<std::string>{} : frames[0];
  }
};

TEST_F(CashBoxClosing, ByLevelsKeepsTheInitialLevelsAndHandsOnTheCashBoxes) {
  const std::int16_t initial[] = {40, 50, 0, 5, 4};
  // Indexed by denomination in rising order of value, so k = 3 is the 500 note.
  for (std::uint8_t k = 0; k < 5; ++k) dg.setInicials(k, initial[k]);
  CierreCaja w;
  w.DG = &dg;
  whileShown(w, [&] {
    EXPECT_EQ(w.txtImport->text(), currency(0));  // first use: no LastZValue yet
    writeWindowPicture(w, "CierreCaja");
    QTest::mouseClick(w.cmdNiveles, Qt::LeftButton);
  });
  EXPECT_EQ(emptying(), (std::vector<std::string>{"1,2,5,500,1000", "40,50,0,5,4"}));
  // Coin 1 drops from 100 to 40 and coin 5 from 20 to 0, while coin 2 already stands at its 50 and
  // adds nothing: 60 + 100 = 160 cents.
  EXPECT_EQ(w.CaixoMonedes, 60 * 1 + 20 * 5);
  EXPECT_EQ(w.CaixoBitllets, 5 * 500);
  EXPECT_TRUE(w.Correcte) << w.ErrDes;
  EXPECT_FALSE(sent(C_EMPTYCASHBOX).empty());
  // A closing by levels leaves no typed amount to remember.
  EXPECT_EQ(dg.LastZValue(), 0);
  w.unload();
}

TEST_F(CashBoxClosing, ByAmountKeepsTheTypedAmountAndRemembersIt) {
  dg.setLastZValue(1234);
  CierreCaja w;
  w.DG = &dg;
  whileShown(w, [&] {
    EXPECT_EQ(w.txtImport->text(), currency(12.34));
    // The field needs the focus first, or moving it to the button would not count as leaving the
    // field.
    w.txtImport->setFocus();
    w.txtImport->setText("50");
    w.cmdNiveles->setFocus();  // leaving the field rewrites it
    EXPECT_EQ(w.txtImport->text(), currency(50));
    QTest::mouseClick(w.cmdImporte, Qt::LeftButton);
  });
  EXPECT_FALSE(emptying().empty());
  EXPECT_EQ(dg.LastZValue(), 5000);
  // What is not kept went to the cash boxes.
  EXPECT_EQ(w.CaixoMonedes + w.CaixoBitllets, 100 + 100 + 100 + 5000 + 4000 - 5000);
  w.unload();
}

TEST_F(CashBoxClosing, AmountsReadTolerantlyInCents) {
  CierreCaja w;
  w.DG = &dg;
  const QLocale locale;
  struct Case {
    QString text;
    // No value means unreadable text, which stays distinct from an amount of 0; a negative amount
    // is still read, and refusing it is left to the closing.
    std::optional<std::int32_t> cents;
  } cases[] = {
      {currency(1234.5), 123450},
      {locale.toString(1234.56, 'f', 2), 123456},
      {"50", 5000},
      {locale.toString(0.125, 'f', 3), 12},  // halves to the even cent
      {locale.toString(0.135, 'f', 3), 14},
      {currency(-5), -500},
      {"abc", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(w.amountOf(c.text), c.cents) << c.text.toStdString();
}

TEST_F(CashBoxClosing, AnAmountThatIsNoneOrNegativeClosesNothing) {
  dg.setLastZValue(700);
  struct Case {
    QString text;
    std::vector<std::string> messages;
  } cases[] = {
      {"abc", {}},
      {"-5", {"El importe de cambio a dejar no puede ser negativo."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    // The list outlives each case, so a message left in it would be counted for the next.
    boxes.clear();
    CierreCaja w;
    w.DG = &dg;
    whileShown(w, [&] {
      w.txtImport->setText(c.text);
      QTest::mouseClick(w.cmdImporte, Qt::LeftButton);
      // A refused amount leaves the window open, so the case has to close it with cmdCerrar.
      EXPECT_TRUE(w.isVisible());
      EXPECT_EQ(boxes, c.messages);
      QTest::mouseClick(w.cmdCerrar, Qt::LeftButton);
    });
    EXPECT_TRUE(server.received().empty());
    EXPECT_EQ(w.CaixoMonedes, 0);
    EXPECT_EQ(w.CaixoBitllets, 0);
    EXPECT_EQ(dg.LastZValue(), 700);
    w.unload();
  }
}

}  // namespace
}  // namespace lumo
