// The add-change window against the machine stand-in over loopback: change
// kept, change given back behind the refund window, the operator giving up
// there, a refused start, a machine that is not accepting, and the short
// list fixed at opening.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include <set>

#include "payment/screens/Anadir.h"
#include "payment/screens/Devolver.h"
#include "payment/screens/tests/ScreenFixture.h"
#include "payment/tests/MachineFixture.h"
#include "payment/tests/WindowPictures.h"
#include "payment/windows/FrmBezel.h"

namespace lumo {
namespace {

using testing::BoxAnswers;
using testing::Step;
using Rows = std::vector<std::vector<std::string>>;

// Coins 1, 2, 5 (5 refused by the machine) and notes 5,00 and 10,00, with
// 1, 5,00 and 10,00 short of their initial levels at opening.
struct AddChange : testing::MoneyMachine {
  AddChange() : MoneyMachine(testing::smallMachine()) {}

  void beforeLoad() override {
    server.machine().find(2, true)->level = 30;
    server.machine().find(5, true)->acceptState = standins::controller::kInhibited;
    server.machine().find(500, false)->level = 2;
    server.machine().find(1000, false)->level = 60;  // above its maximum of 50
  }
  void SetUp() override {
    MoneyMachine::SetUp();
    const std::int16_t initial[] = {20, 10, 10, 5, 70};
    for (std::uint8_t i = 0; i < 5; ++i) dg.setInicials(i, initial[i]);
  }
  static Rows rows(const ListView& list) {
    Rows shown;
    for (int r = 0; r < list.topLevelItemCount(); ++r) {
      shown.emplace_back();
      for (int c = 0; c < list.columnCount(); ++c) shown.back().push_back(list.topLevelItem(r)->text(c).toStdString());
    }
    return shown;
  }
};

const Rows kOpening = {{"   0,01", "20", "500"}, {"   5,00", "3", "48"}, {"  10,00", "10", "0"}};

TEST_F(AddChange, Roads) {
  enum Press { Keep, GiveBack };
  struct Case {
    const char* name;
    std::vector<std::pair<std::int32_t, bool>> inserted;  // value, coin
    Press press;
    int pieceIntervalMs = 0;
    bool giveUpAtRefund = false;  // the refund window's countdown, answered No
    int failPayout = 0;           // the pay-back stops with this error after one piece, 0 none
    std::int32_t protectedNote = 0;
    std::deque<int> answers = {};
    bool correcte;
    std::int16_t errno_;
    std::int32_t afegit, pagat;
    std::vector<std::string> frames;
    std::vector<std::string> boxes = {};
  } cases[] = {
      {.name = "change kept",
       .inserted = {{1, true}, {1, true}, {500, false}},
       .press = Keep,
       .correcte = true,
       .errno_ = 0,
       .afegit = 502,
       .pagat = 0,
       .frames = {"67", "14", "42|502|1"}},
      // The refund window is opened from the state-3 handler; the pay-back's
      // events must reach it or it would wait for ever.
      {.name = "change given back",
       .inserted = {{500, false}, {2, true}, {1, true}},
       .press = GiveBack,
       .pieceIntervalMs = 700,
       .correcte = false,
       .errno_ = 0,
       .afegit = 503,
       .pagat = 503,
       .frames = {"67", "14", "42|0|1"}},
      // The pay-back stops after the 5,00 note and the retry pays the
      // coins: what was paid back counts both.
      {.name = "given back, retried after 27",
       .inserted = {{500, false}, {2, true}, {1, true}},
       .press = GiveBack,
       .pieceIntervalMs = 700,
       .failPayout = 27,
       .answers = {6},
       .correcte = false,
       .errno_ = 0,
       .afegit = 503,
       .pagat = 503,
       .frames = {"42|0|1", "29|3|0"},
       .boxes = {"Se ha excedido el tiempo para encontrar una moneda.\r\n¿Desea volver a intentarlo?"}},
      {.name = "given up at the refund window",
       .inserted = {{500, false}, {2, true}, {1, true}},
       .press = GiveBack,
       .pieceIntervalMs = 2000,
       .giveUpAtRefund = true,
       .answers = {7},
       .correcte = false,
       .errno_ = 23,
       .afegit = 503,
       .pagat = 500,
       .frames = {"42|0|1"},
       .boxes = {"Ha pasado el tiempo definido desde el último movimiento. ¿Desea continuar la operación?"}},
      // The note is stopped for the operator, shown without a currency sign.
      {.name = "protected note accepted",
       .inserted = {{1000, false}},
       .press = Keep,
       .protectedNote = 1000,
       .answers = {6},
       .correcte = true,
       .errno_ = 0,
       .afegit = 1000,
       .pagat = 0,
       .frames = {"3", "42|1000|1"},
       .boxes = {"Se ha introducido un billete de 10\r\n¿Desea aceptarlo?"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(server.waitUntil([&] { return warden.State() == 1; }, 10000));
    server.clearReceived();
    BoxAnswers boxes(c.answers);
    server.machine().setPieceInterval(c.pieceIntervalMs);
    if (c.failPayout) server.machine().failNextPayout(c.failPayout, 1);
    server.machine().setProtectedNotes(c.protectedNote ? std::set<std::int32_t>{c.protectedNote}
                                                       : std::set<std::int32_t>{});
    dg.setTiempoAbort(0);
    // Each case ends once the machine's end of its operation has been
    // raised, also where the window did not wait for it.
    bool machineEnded = false;
    const auto watch = QObject::connect(&warden, &tw::TWarden::Disabled, [&] { machineEnded = true; });
    Añadir window;
    window.DG = &dg;
    std::string refundTotal;
    std::vector<Step> road;
    road.push_back({[&] { return warden.State() == 2 && window.cmdAceptar->isEnabled(); }, {}});
    std::int32_t expected = 0;
    for (const auto& [value, coin] : c.inserted) {
      expected += value;
      road.push_back({{}, [&, value = value, coin = coin] { ASSERT_TRUE(server.machine().insert(value, coin).ok()); }});
    }
    road.push_back({[&, expected] { return window.Afegit == expected; },
                    [&] {
                      EXPECT_EQ(window.LAñadido->text().toStdString(), dg.Formateja(expected));
                      if (c.giveUpAtRefund) dg.setTiempoAbort(1);  // the refund window's own countdown
                      QTest::mouseClick(c.press == Keep ? window.cmdAceptar : window.cmdCancelar, Qt::LeftButton);
                    }});
    if (c.press == GiveBack)
      road.push_back({[&] {
                        auto* refund = dynamic_cast<Devolver*>(platform::forms::findWindow("Devolver"));
                        // Given up, it asks before the second piece.
                        return refund && refund->isVisible() &&
                               (c.giveUpAtRefund || c.failPayout || refund->LPagado->text() == "5,02");
                      },
                      [&] {
                        auto* refund = dynamic_cast<Devolver*>(platform::forms::findWindow("Devolver"));
                        refundTotal = refund->LTotal->text().toStdString();
                        if (!c.giveUpAtRefund && !c.failPayout)
                          testing::writeWindowPicture(*refund, "Devolver-over-Añadir");
                      }});
    testing::runRoad(window, road);
    EXPECT_EQ(window.Correcte, c.correcte);
    EXPECT_EQ(window.Errno, c.errno_);
    EXPECT_EQ(window.ErrDes, c.errno_ == 23 ? "Pago rechazado por el operador" : "");
    EXPECT_EQ(window.Afegit, c.afegit);
    EXPECT_EQ(window.Pagat, c.pagat);
    if (c.press == GiveBack) {
      EXPECT_EQ(refundTotal, "5,03");
    }
    EXPECT_FALSE(DevolverObert);
    for (const auto& frame : c.frames) EXPECT_TRUE(sent(frame)) << frame;
    EXPECT_EQ(boxes.shown, c.boxes);
    window.unload();
    dg.setTiempoAbort(0);
    EXPECT_TRUE(server.waitUntil([&] { return machineEnded; }, 10000));
    QObject::disconnect(watch);
  }
  server.machine().setPieceInterval(0);
}

// The rows are the denominations short at opening, with what is missing and
// what still fits; a refill after state 7 updates their counts but lists no
// newcomer; the headers sort.
TEST_F(AddChange, ShortListFixedAtOpening) {
  Añadir window;
  window.DG = &dg;
  Rows atOpening, refreshed, byMissing, byMissingAscending;
  testing::runRoad(window,
                   {{[&] { return warden.State() == 2; },
                     [&] {
                       atOpening = rows(*window.lstFaltes);
                       for (int n = 0; n < 3; ++n) ASSERT_TRUE(server.machine().insert(500, false).ok());
                       ASSERT_TRUE(server.machine().insert(1, true).ok());
                       // Coin 2 runs short meanwhile: it is not listed later.
                       server.machine().find(2, true)->level = 0;
                       server.machine().setState(7);
                       server.machine().setState(2);
                     }},
                    {[&] { return window.lstFaltes->topLevelItemCount() == 3 && rows(*window.lstFaltes) != atOpening; },
                     [&] {
                       refreshed = rows(*window.lstFaltes);
                       testing::writeWindowPicture(window, "Añadir-list");
                       // Faltan: descending first, then ascending.
                       window.lstFaltes->header()->sectionClicked(1);
                       byMissing = rows(*window.lstFaltes);
                       window.lstFaltes->header()->sectionClicked(1);
                       byMissingAscending = rows(*window.lstFaltes);
                       // Cleaning the coin entry touches neither the buttons nor the list.
                       QTest::mouseClick(window.cmdVaciarMonedas, Qt::LeftButton);
                       EXPECT_TRUE(window.cmdAceptar->isEnabled());
                       QTest::mouseClick(window.cmdAceptar, Qt::LeftButton);
                     }}});
  EXPECT_EQ(atOpening, kOpening);
  const Rows afterRefill = {{"   0,01", "19", "499"}, {"   5,00", "0", "45"}, {"  10,00", "10", "0"}};
  EXPECT_EQ(refreshed, afterRefill);
  EXPECT_EQ(byMissing, (Rows{afterRefill[0], afterRefill[2], afterRefill[1]}));
  EXPECT_EQ(byMissingAscending, (Rows{afterRefill[1], afterRefill[2], afterRefill[0]}));
  EXPECT_TRUE(window.Correcte);
  EXPECT_EQ(window.Afegit, 1501);
  EXPECT_TRUE(sent("6|0"));
  EXPECT_TRUE(sent("42|1501|1"));
  window.unload();
}

// A start the machine refuses, and a machine that never starts accepting.
TEST_F(AddChange, RefusedOrNotAccepting) {
  {
    SCOPED_TRACE("Enable refused, coin cash box full");
    BoxAnswers boxes({1});
    reply(14, "$14|0|21|Cajon de monedas lleno#");
    Añadir window;
    window.DG = &dg;
    testing::runRoad(window, {});
    EXPECT_FALSE(window.Correcte);
    EXPECT_EQ(window.Errno, 0);
    EXPECT_EQ(window.ErrDes, "");
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"21-Cajon de monedas lleno"});
    window.unload();
  }
  {
    SCOPED_TRACE("the machine stays at rest");
    reply(14, "$14|1#");
    server.clearReceived();
    Añadir window;
    window.DG = &dg;
    bool bothEnabledAgain = false;
    testing::runRoad(window, {{[&] { return server.received().size() >= 2; },
                               [&] {
                                 QTest::mouseClick(window.cmdAceptar, Qt::LeftButton);
                                 bothEnabledAgain = window.cmdAceptar->isEnabled() && window.cmdCancelar->isEnabled();
                                 // "Devolver Importe" at rest ends with the machine's last error.
                                 QTest::mouseClick(window.cmdCancelar, Qt::LeftButton);
                               }}});
    EXPECT_TRUE(bothEnabledAgain);
    EXPECT_FALSE(window.Correcte);
    EXPECT_EQ(window.Errno, 0);
    for (const auto& frame : server.received()) EXPECT_NE(frame.code, 42) << frame.body;
    window.unload();
  }
}

}  // namespace
}  // namespace lumo
