// The console scripts a person plays the money windows' roads with
// (standins/controller/roads): each is fed to the stand-in's console while
// the window its comment names runs, and the test does the person's part the
// comment asks for. The window's outputs, the frames the machine received,
// the events the console printed and the boxes shown prove that the script
// still plays its road. The roads run one after the other on one machine, as
// a person plays them, and each leaves the machine's settings as it found
// them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <memory>
#include <set>

#include "payment/screens/Anadir.h"
#include "payment/screens/Cambio.h"
#include "payment/screens/Cobrar.h"
#include "payment/screens/Pagar.h"
#include "payment/screens/tests/ScreenFixture.h"
#include "payment/tests/MachineFixture.h"
#include "payment/windows/LumoWindow.h"
#include "payment/windows/ModIntegra.h"
#include "standins/controller/CustomerConsole.h"
#include "testsupport/Play.h"
#include "wire/Codes.h"

namespace lumo {
namespace {

using testing::BoxAnswers;

enum class Kind { Charge, Payout, Refill, Change };

// A control the person clicks, by its name and index in the window.
struct Control {
  const char* name;
  int index = -1;
};

struct Road {
  const char* script;
  Kind window;
  std::int32_t amount = 0;       // the charge's or pay-out's Import, the change's credit
  std::int32_t tiempoAbort = 0;  // seconds to the inactivity question, 0 none
  // The person's part: once the window has taken `actOnceIn` in, nothing is
  // open over it and, when set, the console has printed a line starting
  // with `actAfter`, these clicks.
  std::int32_t actOnceIn = 0;
  const char* actAfter = nullptr;
  std::vector<Control> clicks{};
  std::deque<int> answers{};     // the boxes' answers, in turn
  bool answerOnceEnded = false;  // the box stays up until the machine has ended the operation
  // The proof.
  bool correcte = true;
  std::int16_t errno_ = 0;
  std::int32_t in = 0, out = 0;       // what the window took in and gave out
  std::vector<std::string> frames{};  // bodies that reached the machine
  std::vector<std::string> pushed{};  // the starts of lines the console printed, in this order
  std::vector<std::string> boxes{};
  const char* subWindow = nullptr;  // shown over the window on the way
};

const std::string kMaxCoinsQuestion = "Se van a devolver 3 monedas.\r\n¿Desea proceder?";
const std::string kProtectedQuestion = "Se ha introducido un billete de 10€\r\n¿Desea aceptarlo?";
const std::string kRetryQuestion = "Se ha excedido el tiempo para encontrar una moneda.\r\n¿Desea volver a intentarlo?";
const std::string kIdleQuestion =
    "Ha pasado el tiempo definido desde el último movimiento. ¿Desea continuar la operación?";

const Road kRoads[] = {
    {.script = "charge-paid-exactly.road", .window = Kind::Charge, .amount = 700, .in = 700, .frames = {"42|700|1"}},
    {.script = "charge-overpaid.road",
     .window = Kind::Charge,
     .amount = 492,
     .in = 500,
     .out = 8,
     .frames = {"42|492|1"}},
    {.script = "charge-cancelled.road",
     .window = Kind::Charge,
     .amount = 1000,
     .actOnceIn = 200,
     .clicks = {{"Command1"}},
     .correcte = false,
     .in = 200,
     .out = 200,
     .frames = {"42|1000|1", "42|0|1"}},
    // Refused, the note comes back through the bezel; once it is taken the
    // person cancels the charge.
    {.script = "charge-protected-note.road",
     .window = Kind::Charge,
     .amount = 1000,
     .actAfter = "<- $113|0#",
     .clicks = {{"Command1"}},
     .answers = {7},
     .correcte = false,
     .frames = {"32", "42|0|1"},
     .pushed = {"<- $105|1000|", "<- $113|1#", "<- $113|0#"},
     .boxes = {kProtectedQuestion},
     .subWindow = "FrmBezel"},
    {.script = "charge-max-coins.road",
     .window = Kind::Charge,
     .amount = 492,
     .answers = {6},
     .in = 500,
     .out = 8,
     .frames = {"42|492|1", "3"},
     .pushed = {"<- $103|1,2,5|1,1,1#"},
     .boxes = {kMaxCoinsQuestion}},
    {.script = "end-under-a-box.road",
     .window = Kind::Charge,
     .amount = 1000,
     .tiempoAbort = 1,
     .answers = {6},
     .answerOnceEnded = true,
     .in = 1000,
     .frames = {"42|1000|1"},
     .boxes = {kIdleQuestion}},
    {.script = "payout-retried.road",
     .window = Kind::Payout,
     .amount = 800,
     .answers = {6},
     .out = 800,
     .frames = {"29|800|0", "29|300|0"},
     .boxes = {kRetryQuestion}},
    {.script = "note-in-bezel.road",
     .window = Kind::Payout,
     .amount = 1500,
     .out = 1500,
     .frames = {"29|1500|0"},
     .pushed = {"<- $113|1#", "<- $113|0#", "<- $113|1#", "<- $113|0#"},
     .subWindow = "FrmBezel"},
    {.script = "refill-kept.road",
     .window = Kind::Refill,
     .actOnceIn = 800,
     .clicks = {{"cmdAceptar"}},
     .in = 800,
     .frames = {"42|800|1"}},
    {.script = "refill-given-back.road",
     .window = Kind::Refill,
     .actOnceIn = 800,
     .clicks = {{"cmdCancelar"}},
     .correcte = false,
     .in = 800,
     .out = 800,
     .frames = {"42|0|1"},
     .subWindow = "Devolver"},
    // 10,00, 5,00, 2 x 2,00 and 1,00.
    {.script = "change-chosen.road",
     .window = Kind::Change,
     .actOnceIn = 2000,
     .clicks = {{"Valor", 1}, {"Valor", 0}, {"ImgCoin", 7}, {"ImgCoin", 7}, {"ImgCoin", 6}, {"cmdOK"}},
     .in = 2000,
     .out = 2000,
     .frames = {"42|2000|1", "30|100,200,500,1000|1,2,1,1|0"},
     .subWindow = "Devolver"},
    {.script = "pay-chosen.road",
     .window = Kind::Change,
     .amount = 1500,
     .actOnceIn = 1500,
     .clicks = {{"Valor", 1}, {"Valor", 0}, {"cmdOK"}},
     .in = 1500,
     .out = 1500,
     .frames = {"87|500,1000|1,1|0"},
     .subWindow = "Devolver"},
    {.script = "dropped-link.road",
     .window = Kind::Charge,
     .amount = 1000,
     .correcte = false,
     .errno_ = 90,
     .in = 200,
     .frames = {"42|1000|1"}},
};

// The window of a road with its inputs set, and what it took in and gave out.
struct Opened {
  std::unique_ptr<OperationWindow> window;
  std::function<std::pair<std::int32_t, std::int32_t>()> amounts;
};

Opened open(const Road& road) {
  switch (road.window) {
    case Kind::Charge: {
      auto w = std::make_unique<Cobrar>();
      w->Import = road.amount;
      const Cobrar* c = w.get();
      return {std::move(w), [c] { return std::pair{c->Introduit, c->Canvi}; }};
    }
    case Kind::Payout: {
      auto w = std::make_unique<Pagar>();
      w->Import = road.amount;
      const Pagar* p = w.get();
      return {std::move(w), [p] { return std::pair{0, p->Pagat}; }};
    }
    case Kind::Refill: {
      auto w = std::make_unique<Añadir>();
      const Añadir* a = w.get();
      return {std::move(w), [a] { return std::pair{a->Afegit, a->Pagat}; }};
    }
    case Kind::Change: {
      auto w = std::make_unique<Cambio>();
      w->credit = road.amount;
      const Cambio* c = w.get();
      return {std::move(w), [c] { return std::pair{c->ValorEntrado, c->ValorPagado}; }};
    }
  }
  return {};
}

QWidget* control(const QWidget& window, const Control& wanted) {
  for (QWidget* w : window.findChildren<QWidget*>(wanted.name))
    if (controlIndex(w) == wanted.index) return w;
  return nullptr;
}

bool shownWindow(const char* name) {
  const platform::forms::Window* window = platform::forms::findWindow(name);
  return window && window->isVisible();
}

bool printed(const std::vector<std::string>& lines, const std::string& start) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
}

struct ConsoleRoads : testing::MoneyMachine {
  void feed(standins::controller::CustomerConsole& console, const std::string& script) {
    QFile file(QString(TW_ROADS_DIR) + "/" + QString::fromStdString(script));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << script;
    for (const QByteArray& line : file.readAll().split('\n')) console.feed(line.toStdString());
  }
};

TEST_F(ConsoleRoads, EveryScriptPlaysItsRoad) {
  std::set<std::string> scripts, played;
  for (const QString& name : QDir(TW_ROADS_DIR).entryList({"*.road"}, QDir::Files)) scripts.insert(name.toStdString());
  for (const Road& c : kRoads) played.insert(c.script);
  EXPECT_EQ(played, scripts) << "a script without its road here, or a road without its script";

  for (const Road& c : kRoads) {
    SCOPED_TRACE(c.script);
    if (warden.State() == 0) start();
    ASSERT_TRUE(server.waitUntil([&] { return warden.State() == 1; }, 10000));
    server.clearReceived();
    dg.setTiempoAbort(c.tiempoAbort);
    std::vector<std::string> out;
    standins::controller::CustomerConsole console(server, [&out](const std::string& line) { out.push_back(line); });
    feed(console, c.script);
    BoxAnswers boxes(c.answers);
    Opened opened = open(c);
    OperationWindow& window = *opened.window;
    window.DG = &dg;
    bool ended = false, openWhenEnded = false;
    const auto watch = QObject::connect(&warden, &tw::TWarden::Disabled, [&] { ended = true; });
    if (c.answerOnceEnded)
      boxes.beforeAnswer = [&](const std::string&) {
        dg.setTiempoAbort(0);  // no second question
        EXPECT_TRUE(server.waitUntil([&] { return ended; }, 10000));
        openWhenEnded = window.isVisible();
      };
    std::vector<testing::Step> road;
    if (!c.clicks.empty())
      road.push_back({[&] {
                        return window.shownModal() && opened.amounts().first == c.actOnceIn &&
                               FinestresObertes() == 0 && (!c.actAfter || printed(out, c.actAfter));
                      },
                      [&] {
                        for (const Control& k : c.clicks) {
                          QWidget* clicked = control(window, k);
                          ASSERT_NE(clicked, nullptr) << k.name << "(" << k.index << ")";
                          QTest::mouseClick(clicked, Qt::LeftButton);
                        }
                      }});
    const testsupport::Play subWindowSeen({{[&] { return !c.subWindow || shownWindow(c.subWindow); }, {}}});
    testing::runRoad(window, road);
    QObject::disconnect(watch);

    EXPECT_EQ(window.Correcte, c.correcte);
    EXPECT_EQ(window.Errno, c.errno_) << window.ErrDes;
    EXPECT_EQ(opened.amounts(), std::pair(c.in, c.out));
    for (const auto& frame : c.frames) EXPECT_TRUE(sent(frame)) << frame;
    EXPECT_EQ(boxes.shown, c.boxes);
    EXPECT_TRUE(boxes.answers.empty());
    EXPECT_TRUE(subWindowSeen.done()) << c.subWindow << " never shown";
    if (c.answerOnceEnded) {
      EXPECT_TRUE(openWhenEnded) << "the window closed under its box";
    }
    window.unload();

    // Every line ran, each did what it says, and the machine is left as
    // the script found it.
    EXPECT_TRUE(server.waitUntil([&] { return console.idle(); }, 10000));
    for (const auto& line : out) {
      EXPECT_NE(line.rfind("usage error", 0), 0u) << line;
      EXPECT_NE(line.rfind("refused", 0), 0u) << line;
    }
    auto from = out.begin();
    for (const auto& start : c.pushed) {
      from = std::find_if(from, out.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
      EXPECT_TRUE(from != out.end()) << "not printed, or not in this order: " << start;
      if (from == out.end()) break;
      ++from;
    }
    const auto& machine = server.machine();
    EXPECT_EQ(machine.pieceInterval(), 0);
    EXPECT_TRUE(machine.protectedNotes().empty());
    EXPECT_FALSE(machine.holdsNotesInBezel());
    EXPECT_FALSE(machine.noteInBezel());
    EXPECT_EQ(machine.property(wire::P_MaxCoins), 0);
  }
  dg.setTiempoAbort(0);
}

}  // namespace
}  // namespace lumo
