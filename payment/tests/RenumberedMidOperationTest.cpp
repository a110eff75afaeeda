// A controller whose board restarts in the middle of an operation and
// counts afresh, the link kept: after a sale (operation 1) the next
// operation's first piece is numbered 2, and its later pieces and its end
// carry 1, the sale's number. The record cannot take them as the
// operation's own, but the machine comes to rest with nothing queued, and
// that ends every wait: a blind closing, a pay-out (with and without its
// inactivity question) and the change-stock emptying return, none of them
// told as a success, and the pay-out tells what left the machine.
//
// Time runs on the test's clock for the client and the machine alike, in
// steps of a tenth of a second every five milliseconds, once the
// operation's first piece has gone out; the machine moves a piece a second.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>

#include "payment/screens/Caja.h"
#include "payment/screens/Pagar.h"
#include "payment/screens/Vaciados.h"
#include "payment/tests/TillFixture.h"
#include "payment/windows/FondoEspera.h"

namespace lumo {
namespace {

using testing::clickLater;
using testing::Play;
using testing::shownWindow;
using testing::Step;

const std::string kCountdownQuestion =
    "Ha pasado el tiempo definido desde el último movimiento. ¿Desea continuar la operación?";
// Only a backstop in real time: a loaded machine moves the clock slowly.
constexpr int kBackstopMs = 120000;
const std::string kUnexpected = "Se produjo un error inesperado al ejecutar el comando";

struct RenumberedMidOperation : testing::ClockedTill {
  bool running = false;  // the clock runs on
  QTimer runner;

  void SetUp() override {
    ClockedTill::SetUp();
    server.timeline().setManual(true);
    runner.setInterval(5);
    QObject::connect(&runner, &QTimer::timeout, [this] {
      if (running) pass(100);
    });
    runner.start();
  }
  void TearDown() override {
    running = false;
    server.machine().setPieceInterval(0);
    ClockedTill::TearDown();
  }

  // Connected, a sale of 12,50 paid with 20,00 made (operation 1), and the
  // change stock as `levels` sets it.
  void afterASale(const std::function<void()>& levels) {
    server.clearScripts();
    server.machine().reset();
    server.machine().numberAfresh();
    till = std::make_unique<LumoTillwarden>();
    answerInTurn();
    connect();
    // Change for the sale, paid at once, whatever the row before left.
    server.machine().setPieceInterval(0);
    for (const auto& d : standins::controller::MachineConfig::euro().denominations)
      setLevel(d.value, d.initialLevel, d.coin);
    Play customer(
        {{[&] { return charge() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}});
    std::int32_t in = -7, out = -7;
    ASSERT_TRUE(till->Charge(1250, in, out)) << till->ErrorDescription();
    ASSERT_EQ(server.machine().operation().number, 1);
    for (const auto& d : server.machine().denominations()) setLevel(d.value, 0, d.coin);
    levels();
    boxes.clear();
    server.clearReceived();
    server.machine().setPieceInterval(1000);
  }

  // Once the next operation's first piece has gone out, the board restarts
  // and numbers afresh; from then on the clock runs, when `runFromThere`.
  Step renumberedAfterItsFirstPiece(bool runFromThere = true) {
    return {[this] {
              const auto& op = server.machine().operation();
              return op.number == 2 && (op.paidOut > 0 || op.toCashBox > 0);
            },
            [this, runFromThere] {
              server.machine().numberAfreshFromHere();
              running = runFromThere;
            }};
  }

  // Makes the call; one still running two minutes of the clock after it
  // began is rescued: every window hidden, every link ended.
  bool call(const std::function<bool()>& make) {
    const double startedMs = clock.monotonicMs();
    QTimer rescue;
    armRescue(rescue);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (clock.monotonicMs() - startedMs > 120000 && !rescue.isActive()) {
        ADD_FAILURE() << "the call still ran two minutes after it began, and was rescued";
        rescue.start();
      }
    });
    watch.start(5);
    const bool result = make();
    running = false;
    return result;
  }

  // Through the window system, as a person's click comes: a modal window
  // over the button's window refuses it.
  static void personClicks(QPushButton* button) {
    QTest::mouseClick(button->window()->windowHandle(), Qt::LeftButton, {},
                      button->mapTo(button->window(), button->rect().center()));
  }

  std::int64_t cashBoxValue() {
    std::int64_t value = 0;
    for (const auto& d : server.machine().denominations()) value += std::int64_t(d.value) * d.cashBox;
    return value;
  }
};

// CashBoxControl 7 moves four 5,00 notes to the cash box: the call ends
// with 42, its amounts untouched, and records no cash box emptied.
TEST_F(RenumberedMidOperation, ABlindClosingEndsAtTheMachinesRest) {
  afterASale([this] { setLevel(500, 4, false); });
  const std::int64_t cashBoxBefore = cashBoxValue();
  Play play({renumberedAfterItsFirstPiece()}, testsupport::hideEveryWindow, kBackstopMs);
  std::int32_t coins = -7, notes = -7, change = -7;
  const bool result = call([&] { return till->CashBoxControl(CBC_Blind, coins, notes, change); });
  EXPECT_TRUE(play.done());
  EXPECT_FALSE(result);
  EXPECT_EQ(till->ErrorCode(), 42) << till->ErrorDescription();
  EXPECT_EQ(till->ErrorDescription(), kUnexpected);
  EXPECT_EQ(coins, -7);
  EXPECT_EQ(notes, -7);
  EXPECT_EQ(change, -7);
  EXPECT_TRUE(atRest());
  EXPECT_EQ(server.machine().operation().number, 1) << "the closing was not renumbered";
  EXPECT_EQ(cashBoxValue() - cashBoxBefore, 2000) << "the machine did not move the notes";
  EXPECT_TRUE(sent({wire::C_EMPTYCASHBOX}).empty()) << "a cash box recorded emptied on an end nobody heard";
}

// Pay 43,80, a piece a second: without the inactivity question the call
// ends with 42 at the machine's rest; with it (answered No once the first
// piece was heard) with 23 once the machine has stopped paying. Either way
// it tells the 43,80 that left the machine.
TEST_F(RenumberedMidOperation, APayOutTellsWhatLeftTheMachine) {
  const struct {
    const char* name;
    std::int32_t tiempoAbort;
    std::int16_t error;
  } rows[] = {
      {"no inactivity question", 0, 42},
      {"the inactivity question answered No", 1, 23},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    afterASale([this] {
      setLevel(2000, 2, false);
      for (const std::int32_t coin : {200, 100, 50, 20, 10}) setLevel(coin, 1);
    });
    const std::int64_t stockBefore = server.machine().stockValue();
    till->model().setTiempoAbort(row.tiempoAbort);
    // The clock runs from the question's answer on, when there is one: the
    // question comes while the first piece is all the window has heard.
    platform::forms::setAnswerer([&](const platform::forms::MessageBoxRequest& box) {
      boxes.push_back(box.prompt);
      if (box.prompt != kCountdownQuestion) return int(platform::forms::vbOK);
      running = true;
      return int(platform::forms::vbNo);
    });
    Play play({renumberedAfterItsFirstPiece(row.tiempoAbort == 0)}, testsupport::hideEveryWindow, kBackstopMs);
    std::int32_t paid = -7;
    const bool result = call([&] { return till->Pay(4380, paid); });
    EXPECT_TRUE(play.done());
    EXPECT_FALSE(result);
    EXPECT_EQ(till->ErrorCode(), row.error) << till->ErrorDescription();
    EXPECT_TRUE(atRest());
    EXPECT_EQ(server.machine().operation().paidOut, 4380);
    EXPECT_EQ(stockBefore - server.machine().stockValue(), 4380);
    EXPECT_EQ(paid, 4380) << "the call told less than left the machine";
    EXPECT_EQ(boxes, row.tiempoAbort ? std::vector<std::string>{kCountdownQuestion} : std::vector<std::string>{});
  }
}

// "Vaciados", "Cambio", "Monedas" empties four 2,00 coins: the operator's
// Cerrar is refused while the wait window is up; the machine's rest ends
// the wait, the emptying window tells 42 and closes, and the cash-box
// window then closes on the operator's Cerrar.
TEST_F(RenumberedMidOperation, TheChangeEmptyingEndsAtTheMachinesRest) {
  afterASale([this] { setLevel(200, 4); });
  const auto cashBox = [] { return shownWindow<Caja>("Caja"); };
  const auto emptying = [] { return shownWindow<Vaciados>("Vaciados"); };
  const auto waiting = [] { return shownWindow<FondoEspera>("FondoEspera"); };
  bool cerrarRefused = false;
  Play play({{[=] { return cashBox() && !cashBox()->subWindow(); }, [=] { clickLater(cashBox()->cmdVaciados); }},
             {emptying, [=] { clickLater(emptying()->cmdMonedas2); }},
             renumberedAfterItsFirstPiece(),
             {[=] { return waiting() != nullptr; },
              [=, &cerrarRefused] {
                personClicks(cashBox()->cmdCerrar);
                cerrarRefused = cashBox() != nullptr;
              }},
             {[=] { return cashBox() && !cashBox()->subWindow(); }, [=] { personClicks(cashBox()->cmdCerrar); }}},
            testsupport::hideEveryWindow, kBackstopMs);
  std::int32_t coins = -7, notes = -7, change = -7;
  const bool result = call([&] { return till->CashBoxControl(CBC_Normal, coins, notes, change); });
  EXPECT_TRUE(play.done());
  EXPECT_TRUE(cerrarRefused) << "the cash-box window closed under the emptying";
  EXPECT_TRUE(result) << till->ErrorCode() << " " << till->ErrorDescription();
  EXPECT_EQ(boxes, std::vector<std::string>{kUnexpected});
  EXPECT_TRUE(atRest());
  EXPECT_EQ(server.machine().find(200)->level, 0);
  EXPECT_EQ(change, server.machine().stockValue()) << "the change told is not what the machine kept";
}

}  // namespace
}  // namespace lumo
