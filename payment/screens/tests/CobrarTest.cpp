// The charge window against the machine stand-in over loopback: the roads a
// charge can take, what the window shows, what the machine is sent and what
// the opener reads.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <set>

#include "payment/screens/Cobrar.h"
#include "payment/screens/Pagar.h"
#include "payment/screens/tests/ScreenFixture.h"
#include "payment/tests/MachineFixture.h"
#include "payment/tests/WindowPictures.h"
#include "platform/debugout/DebugOut.h"
#include "wire/Codes.h"

namespace lumo {
namespace {

using testing::BoxAnswers;
using testing::Step;

struct Charge : testing::MoneyMachine {
  std::string shown(const QLabel* label) const { return label->text().toStdString(); }
};

TEST_F(Charge, Roads) {
  // WindowClose: the window system's close (its close box, Alt+F4), which
  // reaches the window's QWindow as a close event of its own.
  enum Cancel { None, Button, Escape, WindowClose };
  struct Case {
    const char* name;
    std::int32_t import;
    std::vector<std::pair<std::int32_t, bool>> inserted = {};  // value, coin
    Cancel cancel = None;
    int failPayout = 0;  // error of the change's payout after one piece, 0 none
    std::int32_t protectedNote = 0, maxCoins = 0, tiempoAbort = 0;
    std::deque<int> answers = {};
    bool correcte;
    std::int16_t errno_;
    std::string errDes = "";
    std::int32_t introduit, canvi;
    std::string toReturn;
    std::vector<std::string> frames;
    std::vector<std::string> boxes = {};
  } cases[] = {
      {.name = "paid exactly",
       .import = 700,
       .inserted = {{500, false}, {200, true}},
       .correcte = true,
       .errno_ = 0,
       .introduit = 700,
       .canvi = 0,
       .toReturn = "0,00",
       .frames = {"42|700|1"}},
      {.name = "overpaid",
       .import = 492,
       .inserted = {{500, false}},
       .correcte = true,
       .errno_ = 0,
       .introduit = 500,
       .canvi = 8,
       .toReturn = "0,08",
       .frames = {"42|492|1"}},
      {.name = "cancelled with the money given back",
       .import = 1000,
       .inserted = {{200, true}},
       .cancel = Button,
       .correcte = false,
       .errno_ = 0,
       .introduit = 200,
       .canvi = 200,
       .toReturn = "0,00",
       .frames = {"42|1000|1", "42|0|1"}},
      {.name = "cancelled by the window system's close",
       .import = 1000,
       .inserted = {{200, true}},
       .cancel = WindowClose,
       .correcte = false,
       .errno_ = 0,
       .introduit = 200,
       .canvi = 200,
       .toReturn = "0,00",
       .frames = {"42|1000|1", "42|0|1"}},
      // The change stops after its first piece (5 of 8) and the rest is
      // paid by the retry: the change paid counts both.
      {.name = "change retried after 27",
       .import = 492,
       .inserted = {{500, false}},
       .failPayout = 27,
       .answers = {6},
       .correcte = true,
       .errno_ = 0,
       .introduit = 500,
       .canvi = 8,
       .toReturn = "0,08",
       .frames = {"29|3|0"},
       .boxes = {"Se ha excedido el tiempo para encontrar una moneda.\r\n¿Desea volver a intentarlo?"}},
      // A payment timeout (70) is retried here too, asked as a note's.
      {.name = "change retried after 70",
       .import = 492,
       .inserted = {{500, false}},
       .failPayout = 70,
       .answers = {6},
       .correcte = true,
       .errno_ = 0,
       .introduit = 500,
       .canvi = 8,
       .toReturn = "0,08",
       .frames = {"29|3|0"},
       .boxes = {"Se ha excedido el tiempo para encontrar un billete.\r\n¿Desea volver a intentarlo?"}},
      {.name = "change retry refused after 28",
       .import = 492,
       .inserted = {{500, false}},
       .failPayout = 28,
       .answers = {7},
       .correcte = false,
       .errno_ = 28,
       .introduit = 500,
       .canvi = 5,
       .toReturn = "0,08",
       .frames = {},
       .boxes = {"Se ha excedido el tiempo para encontrar un billete.\r\n¿Desea volver a intentarlo?"}},
      {.name = "protected note accepted",
       .import = 1000,
       .inserted = {{1000, false}},
       .protectedNote = 1000,
       .answers = {6},
       .correcte = true,
       .errno_ = 0,
       .introduit = 1000,
       .canvi = 0,
       .toReturn = "0,00",
       .frames = {"3"},
       .boxes = {"Se ha introducido un billete de 10€\r\n¿Desea aceptarlo?"}},
      {.name = "protected note refused, then Escape",
       .import = 1000,
       .inserted = {{1000, false}},
       .cancel = Escape,
       .protectedNote = 1000,
       .answers = {7},
       .correcte = false,
       .errno_ = 0,
       .introduit = 0,
       .canvi = 0,
       .toReturn = "0,00",
       .frames = {"32", "42|0|1"},
       .boxes = {"Se ha introducido un billete de 10€\r\n¿Desea aceptarlo?"}},
      {.name = "more coins than allowed, accepted",
       .import = 492,
       .inserted = {{500, false}},
       .maxCoins = 2,
       .answers = {6},
       .correcte = true,
       .errno_ = 0,
       .introduit = 500,
       .canvi = 8,
       .toReturn = "0,08",
       .frames = {"3"},
       .boxes = {"Se van a devolver 3 monedas.\r\n¿Desea proceder?"}},
      {.name = "given up at the countdown",
       .import = 1000,
       .tiempoAbort = 1,
       .answers = {7},
       .correcte = false,
       .errno_ = 23,
       .errDes = "Pago rechazado por el operador",
       .introduit = 0,
       .canvi = 0,
       .toReturn = "0,00",
       .frames = {"9|0", "52|255", "68"},
       .boxes = {"Ha pasado el tiempo definido desde el último movimiento. ¿Desea continuar la operación?"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(server.waitUntil([&] { return warden.State() == 1; }));
    server.clearReceived();
    BoxAnswers boxes(c.answers);
    if (c.failPayout) server.machine().failNextPayout(c.failPayout, 1);
    server.machine().setProtectedNotes(c.protectedNote ? std::set<std::int32_t>{c.protectedNote}
                                                       : std::set<std::int32_t>{});
    warden.setMaxCoins(std::uint8_t(c.maxCoins));
    dg.setTiempoAbort(c.tiempoAbort);
    Cobrar cobrar;
    cobrar.DG = &dg;
    cobrar.Import = c.import;
    std::vector<Step> road;
    road.push_back({[&] { return warden.State() == 2; }, {}});
    for (const auto& [value, coin] : c.inserted)
      road.push_back({{}, [&, value = value, coin = coin] { ASSERT_TRUE(server.machine().insert(value, coin).ok()); }});
    // A refused note comes back through the bezel, and its notice stays up
    // until the customer takes it.
    if (c.protectedNote && c.answers.front() == 7)
      road.push_back({[&] { return BezelObert; }, [&] { ASSERT_TRUE(server.machine().takeNote().ok()); }});
    if (c.cancel != None)
      road.push_back({[&] { return boxes.answers.empty() && !BezelObert && cobrar.Introduit == c.introduit; },
                      [&] {
                        if (c.cancel == Button) {
                          testing::writeWindowPicture(cobrar, "Cobrar-in-progress");
                          EXPECT_EQ(shown(cobrar.LTotal), "10,00");
                          EXPECT_EQ(shown(cobrar.LIntroducido), "2,00");
                          QTest::mouseClick(cobrar.Command1, Qt::LeftButton);
                        } else if (c.cancel == Escape) {
                          QTest::keyClick(&cobrar, Qt::Key_Escape);
                        } else {
                          QCloseEvent close;
                          QApplication::sendEvent(cobrar.windowHandle(), &close);
                          EXPECT_TRUE(cobrar.isVisible()) << "closed instead of cancelled";
                        }
                        EXPECT_FALSE(cobrar.Command1->isEnabled());
                        EXPECT_FALSE(cobrar.cmdVaciarMonedas->isEnabled());
                      }});
    testing::runRoad(cobrar, road);
    EXPECT_EQ(cobrar.Correcte, c.correcte);
    EXPECT_EQ(cobrar.Errno, c.errno_);
    if (c.errno_ == 0 || !c.errDes.empty()) {
      EXPECT_EQ(cobrar.ErrDes, c.errDes);
    }
    EXPECT_EQ(cobrar.Introduit, c.introduit);
    EXPECT_EQ(cobrar.Canvi, c.canvi);
    EXPECT_EQ(shown(cobrar.LADevolver), c.toReturn);
    EXPECT_EQ(shown(cobrar.LDevuelto), dg.Formateja(c.canvi));
    for (const auto& frame : c.frames) EXPECT_TRUE(sent(frame)) << frame;
    EXPECT_EQ(boxes.shown, c.boxes);
    cobrar.unload();
  }
  warden.setMaxCoins(0);
  dg.setTiempoAbort(0);
}

// The cashier reads every caption whole: one too wide for its button goes
// on two lines, each inside the button. The captions are read once the
// window is on view: the machine may start accepting while the load still
// waits for its commands, before the captions are fitted.
TEST_F(Charge, CaptionsFitTheirButtons) {
  Cobrar cobrar;
  cobrar.DG = &dg;
  cobrar.Import = 500;
  testing::runRoad(cobrar, {{[&] { return warden.State() == 2 && cobrar.shownModal(); },
                             [&] {
                               for (const QPushButton* button : {cobrar.Command1, cobrar.cmdVaciarMonedas}) {
                                 SCOPED_TRACE(button->objectName().toStdString());
                                 const QFontMetrics metrics(button->font());
                                 const QStringList lines = button->text().split('\n');
                                 EXPECT_EQ(lines.join(' ').toStdString(),
                                           button == cobrar.Command1 ? "Cancelar" : "Limpiar monedero");
                                 for (const QString& line : lines)
                                   EXPECT_LE(metrics.horizontalAdvance(line), button->width() - 8)
                                       << line.toStdString();
                                 EXPECT_LE(lines.size() * metrics.height(), button->height());
                               }
                               QTest::mouseClick(cobrar.Command1, Qt::LeftButton);
                             }}});
  EXPECT_FALSE(cobrar.Correcte);
  cobrar.unload();
}

// The charge is paid while the inactivity question is up: the machine's
// end cannot hide the window under the box, so its close waits (traced
// "Disabled Activa Timer") and comes once the question is answered, or,
// with the box left open, after 200 ticks of the close timer, when the
// window gives up waiting and closes the library's sub-windows itself.
TEST_F(Charge, AnEndUnderABoxWaitsForTheBoxAtMostTwoHundredTicks) {
  for (const bool boxLeftOpen : {false, true}) {
    SCOPED_TRACE(boxLeftOpen ? "the box left open" : "the box answered");
    ASSERT_TRUE(server.waitUntil([&] { return warden.State() == 1; }));
    std::vector<std::string> traces;
    platform::debugout::setSink([&](std::string_view line) { traces.emplace_back(line); });
    bool machineEnded = false;
    const auto watch = QObject::connect(&warden, &tw::TWarden::Disabled, [&] { machineEnded = true; });
    dg.setTiempoAbort(1);
    Cobrar cobrar;
    cobrar.DG = &dg;
    cobrar.Import = 1000;
    // Ticks of 1 ms instead of 100: the 200 ticks pass in a moment.
    if (boxLeftOpen) cobrar.Timer->setInterval(1);
    BoxAnswers boxes({6});
    bool openWhenEnded = false, hiddenUnderTheBox = false;
    boxes.beforeAnswer = [&](const std::string&) {
      dg.setTiempoAbort(0);  // no second question
      ASSERT_TRUE(server.machine().insert(1000, false).ok());
      EXPECT_TRUE(server.waitUntil([&] { return machineEnded; }, 10000));
      openWhenEnded = cobrar.isVisible();
      if (boxLeftOpen) hiddenUnderTheBox = server.waitUntil([&] { return !cobrar.isVisible(); }, 10000);
    };
    testing::runRoad(cobrar, {{[&] { return warden.State() == 2; }, {}}});
    platform::debugout::setSink({});
    QObject::disconnect(watch);
    EXPECT_TRUE(openWhenEnded) << "the window closed under its box at once";
    EXPECT_EQ(hiddenUnderTheBox, boxLeftOpen);
    EXPECT_TRUE(cobrar.Correcte);
    EXPECT_EQ(cobrar.Introduit, 1000);
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"Ha pasado el tiempo definido desde el último movimiento. "
                                                    "¿Desea continuar la operación?"});
    EXPECT_NE(std::find(traces.begin(), traces.end(), "Disabled Activa Timer"), traces.end());
    cobrar.unload();
  }
}

// A cancel while the machine reads at rest ends the charge at once with the
// machine's last error, here that of a refused "Limpiar monedero", and
// sends nothing to stop it.
TEST_F(Charge, ACancelAtRestEndsWithTheMachinesLastError) {
  std::vector<std::string> traces;
  platform::debugout::setSink([&](std::string_view line) { traces.emplace_back(line); });
  Cobrar cobrar;
  cobrar.DG = &dg;
  cobrar.Import = 1000;
  // The state change is raised only once the load's commands are over: a
  // click inside their waits would have its error overwritten by their
  // replies.
  const auto accepting = [&] {
    return std::any_of(traces.begin(), traces.end(),
                       [](const std::string& line) { return line.starts_with("StateChange CurrentState= 2"); });
  };
  testing::runRoad(cobrar, {{accepting,
                             [&] {
                               reply(wire::C_CLEANBULK, "$6|0|2|Maquina ocupada#");
                               QTest::mouseClick(cobrar.cmdVaciarMonedas, Qt::LeftButton);
                               server.machine().setState(1);
                             }},
                            {[&] { return warden.State() == 1; },
                             [&] {
                               server.clearReceived();
                               QTest::keyClick(&cobrar, Qt::Key_Escape);
                             }}});
  platform::debugout::setSink({});
  EXPECT_FALSE(cobrar.Correcte);
  EXPECT_EQ(cobrar.Errno, 2);
  EXPECT_EQ(cobrar.ErrDes, "Maquina ocupada");
  EXPECT_TRUE(server.received().empty());
  EXPECT_NE(std::find(traces.begin(), traces.end(), "Cancelar amb stat = 1"), traces.end());
  cobrar.unload();
}

// A charge the machine refuses to start: the window hides at its first
// activation; a full coin cash box (21) is told in a box and is no error
// for the opener.
TEST_F(Charge, RefusedStart) {
  struct Case {
    int code;
    std::vector<std::string> boxes;
    std::int16_t errno_;
    std::string errDes;
  } cases[] = {
      {21, {"21-Cajon de monedas lleno"}, 0, ""},
      {2, {}, 2, "Maquina ocupada"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    BoxAnswers boxes(std::deque<int>(c.boxes.size(), 1));
    const std::string text = c.code == 21 ? "Cajon de monedas lleno" : "Maquina ocupada";
    // Plain letters: the wire speaks Windows-1252.
    reply(42, "$42|0|" + std::to_string(c.code) + "|" + text + "#");
    Cobrar cobrar;
    cobrar.DG = &dg;
    cobrar.Import = 500;
    testing::runRoad(cobrar, {});
    EXPECT_FALSE(cobrar.Correcte);
    EXPECT_EQ(cobrar.Errno, c.errno_);
    EXPECT_EQ(cobrar.ErrDes, c.errDes);
    EXPECT_EQ(boxes.shown, c.boxes);
    cobrar.unload();
  }
}

// The change note comes out and is taken while "Limpiar monedero" waits for
// a slow machine, so the note in the bezel and the note taken are raised
// together: the notice is no longer needed and no sub-window counts as
// open, so the charge and the pay-out after it close by themselves.
TEST_F(Charge, ANoteTakenBeforeItsNoticeIsShownLeavesNoSubWindowOpen) {
  server.machine().setHoldNotesInBezel(true);
  Cobrar cobrar;
  cobrar.DG = &dg;
  cobrar.Import = 1000;
  testing::runRoad(
      cobrar,
      {{[&] { return warden.State() == 2; },
        [&] {
          server.script(wire::C_CLEANBULK, standins::controller::ReplyScript::delayed(1500, 1));
          QTimer::singleShot(0, cobrar.cmdVaciarMonedas, [&] { cobrar.cmdVaciarMonedas->click(); });
        }},
       {[&] { return !cobrar.cmdVaciarMonedas->isEnabled(); },
        [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }},
       {[&] { return server.machine().noteInBezel(); }, [&] { ASSERT_TRUE(server.machine().takeNote().ok()); }}});
  server.machine().setHoldNotesInBezel(false);
  EXPECT_TRUE(cobrar.Correcte);
  EXPECT_EQ(cobrar.Canvi, 1000);
  EXPECT_FALSE(BezelObert);
  EXPECT_EQ(FinestresObertes(), 0);
  cobrar.unload();
  ASSERT_TRUE(server.waitUntil([&] { return warden.State() == 1; }));
  Pagar pagar;
  pagar.DG = &dg;
  pagar.Import = 5;
  testing::runRoad(pagar, {});
  EXPECT_TRUE(pagar.Correcte);
  EXPECT_EQ(pagar.Pagat, 5);
  pagar.unload();
}

}  // namespace
}  // namespace lumo
