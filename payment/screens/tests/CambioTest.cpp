// The change window against the machine stand-in over loopback: change in
// chosen pieces, pieces paid for a credit, the cancels, a pay-out retried
// twice, a machine end that comes while a box is open, the picker itself
// and the rule of "Aceptar".
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>

#include "payment/screens/Cambio.h"
#include "payment/screens/Devolver.h"
#include "payment/screens/tests/ScreenFixture.h"
#include "payment/tests/MachineFixture.h"
#include "payment/tests/WindowPictures.h"
#include "payment/windows/FrmBezel.h"
#include "wire/Codes.h"

namespace lumo {
namespace {

using testing::BoxAnswers;
using testing::Step;

// The euro machine: coins 1 to 200 are denominations 0 to 7, notes 5,00 to
// 500,00 are 8 to 14 (100,00 and up are never paid out).
constexpr std::uint8_t kCoin100 = 6, kCoin200 = 7, kNote500 = 8, kNote1000 = 9, kNote2000 = 10, kNote10000 = 12;
constexpr std::uint8_t kCoin50 = 5;

struct Change : testing::MoneyMachine {
  void SetUp() override {
    MoneyMachine::SetUp();
    // Coin 0,01 and note 50,00 below their initial levels: the short list.
    dg.setInicials(0, 60);
    dg.setInicials(11, 2);
  }
  static void pick(Cambio& window, std::uint8_t denomination) {
    QTest::mouseClick(denomination < 8 ? window.ImgCoin[denomination] : window.Valor[denomination - 8u],
                      Qt::LeftButton);
  }
  static std::string count(const Cambio& window, std::uint8_t denomination) {
    return (denomination < 8 ? window.LCdad[denomination] : window.LNdad[denomination - 8u])->text().toStdString();
  }
  // What the platform sends for a double click: press, release, double
  // click, release.
  static void doubleClick(QWidget* widget) {
    const QPointF at = QPointF(widget->rect().center());
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(widget, &event);
    }
  }
};

TEST_F(Change, Roads) {
  enum Press { OK, Cancel };
  // What happens while the pieces go out: a warning whose box stays up
  // until the machine has ended, or notes that wait in the bezel until the
  // customer takes them.
  enum During { Quiet, WarningUp, NotesInBezel };
  struct Case {
    const char* name;
    std::int32_t credit = 0;
    std::vector<std::pair<std::int32_t, bool>> inserted = {};  // value, coin
    std::vector<std::uint8_t> picks = {};
    Press press;
    int pieceIntervalMs = 0;
    int failPayout = 0;  // the chosen pay-out stops with this error after one piece
    int failRetry = 0;   // and its retry with this one
    During during = Quiet;
    std::deque<int> answers = {};
    bool correcte;
    std::int16_t errno_;
    std::int32_t valorEntrado, valorPagado;
    std::vector<std::string> frames;
    std::vector<std::string> boxes = {};
  } cases[] = {
      {.name = "change in chosen pieces",
       .inserted = {{2000, false}},
       .picks = {kNote1000, kNote500, kCoin200, kCoin200, kCoin100},
       .press = OK,
       .pieceIntervalMs = 400,
       .correcte = true,
       .errno_ = 0,
       .valorEntrado = 2000,
       .valorPagado = 2000,
       .frames = {"14", "42|2000|1", "30|100,200,500,1000|1,2,1,1|0"}},
      {.name = "pieces paid for a credit",
       .credit = 1500,
       .picks = {kNote1000, kNote500},
       .press = OK,
       .pieceIntervalMs = 400,
       .correcte = true,
       .errno_ = 0,
       .valorEntrado = 1500,
       .valorPagado = 1500,
       .frames = {"87|500,1000|1,1|0"}},
      {.name = "cancelled with money inserted",
       .inserted = {{200, true}},
       .press = Cancel,
       .correcte = true,
       .errno_ = 0,
       .valorEntrado = 200,
       .valorPagado = 200,
       .frames = {"42|0|1"}},
      {.name = "cancelled with a credit",
       .credit = 500,
       .press = Cancel,
       .correcte = true,
       .errno_ = 0,
       .valorEntrado = 500,
       .valorPagado = 0,
       .frames = {"9|1"}},
      // The 5,00 note goes, the coins stop; the retry pays one coin and
      // stops again; the second retry pays the last: 9,00 paid in all.
      {.name = "retried twice, nothing lost",
       .credit = 900,
       .picks = {kNote500, kCoin200, kCoin200},
       .press = OK,
       .failPayout = 27,
       .failRetry = 28,
       .answers = {6, 6},
       .correcte = true,
       .errno_ = 0,
       .valorEntrado = 900,
       .valorPagado = 900,
       .frames = {"87|200,500|2,1|0", "29|400|0", "29|200|0"},
       .boxes = {"Se ha excedido el tiempo para encontrar una moneda.\r\n¿Desea volver a intentarlo?",
                 "Se ha excedido el tiempo para encontrar un billete.\r\n¿Desea volver a intentarlo?"}},
      {.name = "the machine ends while a warning is up",
       .credit = 1500,
       .picks = {kNote1000, kNote500},
       .press = OK,
       .pieceIntervalMs = 300,
       .during = WarningUp,
       .answers = {1},
       .correcte = true,
       .errno_ = 0,
       .valorEntrado = 1500,
       .valorPagado = 1500,
       .frames = {"87|500,1000|1,1|0"},
       .boxes = {"5-Nivel bajo"}},
      {.name = "notes wait in the bezel",
       .credit = 1500,
       .picks = {kNote1000, kNote500},
       .press = OK,
       .during = NotesInBezel,
       .correcte = true,
       .errno_ = 0,
       .valorEntrado = 1500,
       .valorPagado = 1500,
       .frames = {"87|500,1000|1,1|0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(server.waitUntil([&] { return warden.State() == 1; }, 10000));
    server.clearReceived();
    server.machine().setPieceInterval(c.pieceIntervalMs);
    server.machine().setHoldNotesInBezel(c.during == NotesInBezel);
    if (c.failPayout) server.machine().failNextPayout(c.failPayout, 1);
    bool machineEnded = false;
    const auto watch = QObject::connect(&warden, &tw::TWarden::Disabled, [&] { machineEnded = true; });
    BoxAnswers boxes(c.answers);
    Cambio window;
    window.DG = &dg;
    window.credit = c.credit;
    bool openWhenEnded = false;
    boxes.beforeAnswer = [&](const std::string&) {
      if (c.failRetry && boxes.shown.size() == 1) server.machine().failNextPayout(c.failRetry, 1);
      if (c.during == WarningUp) {
        EXPECT_TRUE(server.waitUntil([&] { return machineEnded; }, 10000));
        openWhenEnded = window.isVisible();
      }
    };
    std::vector<Step> road;
    if (c.credit <= 0) road.push_back({[&] { return warden.State() == 2; }, {}});
    std::int32_t inserted = 0;
    for (const auto& [value, coin] : c.inserted) {
      inserted += value;
      road.push_back({{}, [&, value = value, coin = coin] { ASSERT_TRUE(server.machine().insert(value, coin).ok()); }});
    }
    road.push_back({[&, inserted] { return window.ValorEntrado == (c.credit > 0 ? c.credit : inserted); },
                    [&] {
                      for (std::uint8_t denomination : c.picks) pick(window, denomination);
                      if (c.press == OK) {
                        EXPECT_TRUE(window.cmdOK->isEnabled());
                        testing::writeWindowPicture(window,
                                                    c.credit > 0 ? "Cambio-credit-picked" : "Cambio-change-picked");
                      }
                      QTest::mouseClick(c.press == OK ? window.cmdOK : window.cmdCancel, Qt::LeftButton);
                      if (c.during == WarningUp) server.machine().pushWarning(5, "Nivel bajo");
                    }});
    if (c.during == NotesInBezel)
      for (int note = 0; note < 2; ++note)
        road.push_back({[&] { return server.machine().noteInBezel() && BezelObert; },
                        [&, note] {
                          if (note == 0) testing::writeWindowPicture(FrmBezel::Shared(), "FrmBezel-over-Cambio");
                          ASSERT_TRUE(server.machine().takeNote().ok());
                        }});
    testing::runRoad(window, road);
    server.machine().setHoldNotesInBezel(false);
    EXPECT_EQ(window.Correcte, c.correcte);
    EXPECT_EQ(window.Errno, c.errno_);
    EXPECT_EQ(window.ValorEntrado, c.valorEntrado);
    EXPECT_EQ(window.ValorPagado, c.valorPagado);
    EXPECT_FALSE(DevolverObert);
    if (c.during == WarningUp) {
      EXPECT_TRUE(openWhenEnded) << "the window closed under its box";
    }
    for (const auto& frame : c.frames) EXPECT_TRUE(sent(frame)) << frame;
    if (c.credit > 0) {
      EXPECT_FALSE(sent("14")) << "the machine was enabled for a credit";
    }
    EXPECT_EQ(boxes.shown, c.boxes);
    window.unload();
    // Where an operation ran, the next case starts once its end was raised.
    if (c.credit <= 0 || c.press == OK) {
      EXPECT_TRUE(server.waitUntil([&] { return machineEnded; }, 10000));
    }
    QObject::disconnect(watch);
  }
}

// The picker: one row per denomination, pictures of the pieces never paid
// out disabled, "+" up to the stock, "-" down to 0, a double click on a
// coin is two picks and on "+" none, "C" clears.
TEST_F(Change, Picker) {
  server.machine().find(200, true)->level = 3;
  dg.RefrescaActuals();
  Cambio window;
  window.DG = &dg;
  window.credit = 10000;
  testing::runRoad(window, {{{}, [&] {
                               EXPECT_EQ(window.ImgCoin.size(), 8u);
                               EXPECT_EQ(window.Valor.size(), 7u);
                               // 8 coin rows 1000 twips apart: the window grows past its design.
                               EXPECT_GT(window.Height(), 8280);
                               EXPECT_FALSE(window.Valor[kNote10000 - 8]->isEnabled());
                               for (int n = 0; n < 5; ++n) pick(window, kCoin200);
                               EXPECT_EQ(count(window, kCoin200), "3");  // the stock
                               doubleClick(window.ImgCoin[kCoin50]);
                               EXPECT_EQ(count(window, kCoin50), "2");
                               doubleClick(window.Oper[0]);
                               for (std::uint8_t note = 0; note < 7; ++note)
                                 EXPECT_EQ(count(window, std::uint8_t(8 + note)), "0");
                               pick(window, kNote10000);
                               EXPECT_EQ(count(window, kNote10000), "0");
                               doubleClick(window.Valor[kNote2000 - 8]);
                               EXPECT_EQ(count(window, kNote2000), "1");
                               EXPECT_EQ(window.LCambiado->text().toStdString(), "27,00");
                               testing::writeWindowPicture(window, "Cambio-picker");
                               QTest::mouseClick(window.Oper[1], Qt::LeftButton);
                               EXPECT_TRUE(window.Oper[1]->isChecked());
                               pick(window, kCoin50);
                               pick(window, kNote500);
                               EXPECT_EQ(count(window, kCoin50), "1");
                               EXPECT_EQ(count(window, kNote500), "0");
                               QTest::mouseClick(window.Btn, Qt::LeftButton);
                               EXPECT_EQ(count(window, kCoin200), "0");
                               EXPECT_EQ(window.LCambiado->text().toStdString(), "0,00");
                               QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
                             }}});
  EXPECT_TRUE(window.Correcte);
  window.unload();
}

// The lights the stock would show once the picks were paid out: coins red
// below the critical threshold and orange below the coin alarm level,
// notes red below their alarm level, pieces never paid out always green.
// "Limpiar monedero" cleans the coin entry and leaves the picks alone.
TEST_F(Change, LightsAfterThePicksAndTheCoinEntry) {
  server.machine().find(200, true)->level = 12;
  dg.RefrescaActuals();  // 292 in the coins: critical 9; the alarm level is 10
  Cambio window;
  window.DG = &dg;
  window.credit = 5000;
  std::vector<std::vector<std::int16_t>> lights;
  const auto look = [&] {
    std::vector<std::int16_t> sem;
    window.CalculNouSemafors(sem);
    lights.push_back({sem[kCoin200], sem[kNote500], sem[kNote10000]});
  };
  testing::runRoad(window, {{{}, [&] {
                               for (int n = 0; n < 2; ++n) pick(window, kCoin200);
                               look();
                               pick(window, kCoin200);
                               look();
                               pick(window, kCoin200);
                               for (int n = 0; n < 8; ++n) pick(window, kNote500);
                               look();
                               QTest::mouseClick(window.cmdVaciarMonedas, Qt::LeftButton);
                               EXPECT_EQ(count(window, kCoin200), "4");
                               EXPECT_TRUE(window.cmdCancel->isEnabled());
                               QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
                             }}});
  EXPECT_EQ(lights, (std::vector<std::vector<std::int16_t>>{{0, 0, 0}, {1, 0, 0}, {2, 2, 0}}));
  EXPECT_TRUE(sent("6|0"));
  window.unload();
}

// "Aceptar" follows the amount inserted as it moves, not only the picks.
TEST_F(Change, AceptarFollowsTheInsertedAmount) {
  Cambio window;
  window.DG = &dg;
  std::vector<bool> live;
  testing::runRoad(window, {{[&] { return warden.State() == 2; },
                             [&] {
                               pick(window, kNote2000);
                               live.push_back(window.cmdOK->isEnabled());
                               ASSERT_TRUE(server.machine().insert(2000, false).ok());
                             }},
                            {[&] { return window.ValorEntrado == 2000; },
                             [&] {
                               live.push_back(window.cmdOK->isEnabled());
                               ASSERT_TRUE(server.machine().insert(50, true).ok());
                             }},
                            {[&] { return window.ValorEntrado == 2050; },
                             [&] {
                               live.push_back(window.cmdOK->isEnabled());
                               pick(window, kCoin50);
                               live.push_back(window.cmdOK->isEnabled());
                               QTest::mouseClick(window.cmdOK, Qt::LeftButton);
                             }}});
  EXPECT_EQ(live, (std::vector<bool>{false, true, false, true}));
  EXPECT_TRUE(window.Correcte);
  EXPECT_TRUE(sent("30|50,2000|1,1|0"));
  window.unload();
}

// For a credit "Aceptar" is dead from the load on until the picks make the
// whole credit, and a press that reaches it while the picks fall short (the
// button enabled behind the rule's back) pays nothing out.
TEST_F(Change, AceptarOnlyForTheWholeCredit) {
  Cambio window;
  window.DG = &dg;
  window.credit = 700;
  testing::runRoad(window, {{{}, [&] {
                               EXPECT_FALSE(window.cmdOK->isEnabled()) << "at load";
                               pick(window, kNote500);
                               EXPECT_FALSE(window.cmdOK->isEnabled());
                               window.cmdOK->setEnabled(true);
                               QTest::mouseClick(window.cmdOK, Qt::LeftButton);
                               EXPECT_TRUE(window.isVisible());
                               EXPECT_FALSE(window.cmdOK->isEnabled());
                               pick(window, kCoin200);
                               EXPECT_TRUE(window.cmdOK->isEnabled());
                               QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
                             }}});
  EXPECT_TRUE(window.Correcte);
  EXPECT_TRUE(sent(wire::C_PAYSPECIFICEX).empty());
  window.unload();
}

// In change mode the refund window is asked for from the handler of the
// acceptance's end, once the chosen pay-out has started, and shown from the
// event loop once that handler returns. Paid out all at once, the pay-out's
// events wait in the client's queue behind that end and reach the window
// right after the handler, before the queued show: the refund window is
// then not shown at all, as if it had closed on that end, and the window
// closes with the change paid. Paced, the refund window is shown.
TEST_F(Change, AnEndBeforeTheRefundWindowsShowSkipsIt) {
  struct Case {
    int pieceIntervalMs;
    int refundWindows;
  } cases[] = {{0, 0}, {400, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pieceIntervalMs);
    ASSERT_TRUE(server.waitUntil([&] { return warden.State() == 1; }, 10000));
    server.clearReceived();
    server.machine().setPieceInterval(c.pieceIntervalMs);
    int refundWindows = 0;
    setDevolverFactory([&](DadesGlobals& model) {
      ++refundWindows;
      return makeDevolver(model);
    });
    Cambio window;
    window.DG = &dg;
    testing::runRoad(
        window, {{[&] { return warden.State() == 2; }, [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }},
                 {[&] { return window.ValorEntrado == 2000; },
                  [&] {
                    for (std::uint8_t d : {kNote1000, kNote500, kCoin200, kCoin200, kCoin100}) pick(window, d);
                    QTest::mouseClick(window.cmdOK, Qt::LeftButton);
                  }}});
    EXPECT_EQ(refundWindows, c.refundWindows);
    EXPECT_TRUE(window.Correcte);
    EXPECT_EQ(window.Errno, 0);
    EXPECT_EQ(window.ValorPagado, 2000);
    EXPECT_FALSE(DevolverObert);
    EXPECT_TRUE(sent("30|100,200,500,1000|1,2,1,1|0"));
    window.unload();
  }
  server.machine().setPieceInterval(0);
}

// A currency of large notes: 100.000,00 is 10.000.000 cents, and 215 of
// them are past what a 32-bit amount holds.
standins::controller::MachineConfig largeNotes() {
  standins::controller::MachineConfig config = standins::controller::MachineConfig::euro();
  config.denominations = {{1, true, 100, 500, 0, standins::controller::kAcceptAndPay},
                          {10000000, false, 300, 500, 0, standins::controller::kAcceptAndPay}};
  return config;
}

struct LargeNotes : testing::MoneyMachine {
  LargeNotes() : MoneyMachine(largeNotes()) {}
};

// The picked total never wraps: the piece that would carry it past 32 bits
// is refused and the overflow (6) told; a piece that still fits is picked.
TEST_F(LargeNotes, APickPastThirtyTwoBitsIsRefused) {
  Cambio window;
  window.DG = &dg;
  window.credit = 100;
  BoxAnswers boxes({1});
  testing::runRoad(window, {{{}, [&] {
                               for (int n = 0; n < 215; ++n) QTest::mouseClick(window.Valor[0], Qt::LeftButton);
                               EXPECT_EQ(window.LNdad[0]->text().toStdString(), "214");
                               QTest::mouseClick(window.ImgCoin[0], Qt::LeftButton);
                               EXPECT_EQ(window.LCdad[0]->text().toStdString(), "1");
                               EXPECT_EQ(window.LCambiado->text().toStdString(), dg.Formateja(2140000001));
                               QTest::mouseClick(window.cmdCancel, Qt::LeftButton);
                             }}});
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"6-Desbordamiento"});
  EXPECT_TRUE(window.Correcte);
  window.unload();
}

}  // namespace
}  // namespace lumo
