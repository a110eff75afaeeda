// The end of an operation the payment object settled reaches the client
// late, while the next call's own machine job runs: a charge left stopped
// with 5,00 (False/35) is settled by the next call (the machine reset, the
// operator told the 5,00), and that charge's Disabled, with its own number,
// comes 3 s into the job the call starts, a blind closing or an emptying of
// the change, as a controller that reports an operation's end after its
// next one has begun would push it. The job is over only at its own end:
// what the call tells is what the machine moved. The time of the client
// and of the machine runs only as the test moves it.
#include <gtest/gtest.h>

#include <QTimer>

#include <string>
#include <vector>

#include "payment/screens/Caja.h"
#include "payment/screens/CierreCaja.h"
#include "payment/screens/Vaciados.h"
#include "payment/tests/TillFixture.h"
#include "payment/windows/FondoEspera.h"

namespace lumo {
namespace {

using testing::clickLater;
using testing::Play;
using testing::shownWindow;
using testing::Step;

struct LateEnd : testing::ClockedTill {
  void SetUp() override {
    ClockedTill::SetUp();
    server.timeline().setManual(true);
    QObject::connect(&pump, &QTimer::timeout, [this] {
      if (shownWindow<FondoEspera>("FondoEspera") && !atRest()) pass(250);
    });
  }
  void TearDown() override {
    pump.stop();
    server.machine().setPieceInterval(0);
    ClockedTill::TearDown();
  }

  // The ends the controller pushes for a charge given up and one that
  // failed busy, as a machine reports either.
  struct End {
    const char* name;
    int error;
    const char* text;
  };
  static constexpr End kEnds[] = {{"its end told as correct", 0, ""},
                                  {"its end told busy", 2, "Dispositivo ocupado. No se puede procesar el comando"}};

  QTimer pump;  // once the late end is raised, the time runs while the job's wait window is up
  QMetaObject::Connection lateEndRaised;

  // Leaves a charge stopped with 5,00 and returns its number at the machine.
  int leaveAChargeStopped() {
    connect();
    till->model().setTiempoAbort(1);
    chargeLeftStopped(clock);
    till->model().setTiempoAbort(0);
    boxes.clear();
    server.clearReceived();
    return server.machine().operation().number;
  }

  // Once the job's command `code` has gone out: 3 s of its pieces, then the
  // left charge's late end. What the job's windows do on that end they do
  // before any more time passes (the client raises it to them first); then
  // the time runs on, a piece a second, while the job's wait window is up.
  Step lateEndInto(int code, int operation, const End& end) {
    return {[this, code] { return !sent({code}).empty(); },
            [this, operation, end] {
              lateEndRaised = QObject::connect(&till->machine(), &tw::TWarden::Disabled,
                                               [this, operation](std::int32_t, const std::string&, std::int32_t,
                                                                 std::int32_t, std::uint8_t, std::uint8_t Operation) {
                                                 if (Operation == operation) pump.start(5);
                                               });
              pass(3000);
              server.push("$100|" + std::to_string(end.error) + "|" + end.text + "|500|1250|1|" +
                          std::to_string(operation) + "#");
            }};
  }

  // What the machine has left to move, it moves.
  bool runToRest() {
    for (int i = 0; i < 200 && !atRest(); ++i) pass(250);
    return atRest();
  }

  void endRow() {
    pump.stop();
    QObject::disconnect(lateEndRaised);
    server.machine().setPieceInterval(0);
    till->Disconnect();
    server.machine().reset();
    for (const auto& d : server.machine().denominations()) server.machine().find(d.value, d.coin)->cashBox = 0;
  }

  std::int64_t cashBoxValue() {
    std::int64_t value = 0;
    for (const auto& d : server.machine().denominations()) value += std::int64_t(d.value) * d.cashBox;
    return value;
  }
};

// The blind closing to the initial levels (none set: all of the change)
// moves six 5,00 notes to the cash box, one a second; it tells them all and
// records the cash box emptied.
TEST_F(LateEnd, TheSettledChargesEndLeavesTheBlindClosingToItsOwnEnd) {
  for (const End& end : kEnds) {
    SCOPED_TRACE(end.name);
    // With the charge's note, six.
    for (const auto& d : server.machine().denominations()) setLevel(d.value, d.value == 500 ? 5 : 0, d.coin);
    const int operation = leaveAChargeStopped();
    server.machine().setPieceInterval(1000);
    const std::int64_t cashBoxBefore = cashBoxValue();
    Play play({lateEndInto(wire::C_EMPTYDEVICESPECIFIC, operation, end)});
    std::int32_t coins = -7, notes = -7, change = -7;
    const bool result = till->CashBoxControl(CBC_Blind, coins, notes, change);
    EXPECT_TRUE(play.done());
    EXPECT_TRUE(result) << till->ErrorCode() << " " << till->ErrorDescription();
    EXPECT_EQ(till->ErrorCode(), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Hay un saldo disponible de 5,00 EUR"});
    EXPECT_TRUE(runToRest());
    EXPECT_EQ(server.machine().find(500, false)->level, 0);
    EXPECT_EQ(coins, 0);
    EXPECT_EQ(notes, cashBoxBefore + 3000) << "the closing told part of what the machine moved";
    EXPECT_EQ(cashBoxValue(), 0) << "a cash box recorded emptied before the machine's moving was over";
    EXPECT_EQ(change, server.machine().stockValue());
    endRow();
  }
}

// The change emptying of the coins ("Vaciados", "Cambio", "Monedas") moves
// six 2,00 coins to the cash box, one a second; the cash-box window, closed
// once it is over, tells the change the machine kept.
TEST_F(LateEnd, TheSettledChargesEndLeavesTheChangeEmptyingToItsOwnEnd) {
  const auto cashBox = [] { return shownWindow<Caja>("Caja"); };
  const auto emptying = [] { return shownWindow<Vaciados>("Vaciados"); };
  for (const End& end : kEnds) {
    SCOPED_TRACE(end.name);
    for (const auto& d : server.machine().denominations())
      if (d.coin) setLevel(d.value, d.value == 200 ? 6 : 0);
    const int operation = leaveAChargeStopped();
    server.machine().setPieceInterval(1000);
    std::int64_t notesInTheStock = 0;
    for (const auto& d : server.machine().denominations())
      if (!d.coin) notesInTheStock += std::int64_t(d.value) * d.level;
    Play play({{[=] { return cashBox() && !cashBox()->subWindow(); }, [=] { clickLater(cashBox()->cmdVaciados); }},
               {emptying, [=] { clickLater(emptying()->cmdMonedas2); }},
               lateEndInto(wire::C_EMPTYDEVICE, operation, end),
               {[=] { return !cashBox() || !cashBox()->subWindow(); },
                [=] {
                  if (cashBox()) clickLater(cashBox()->cmdCerrar);
                }}});
    std::int32_t coins = -7, notes = -7, change = -7;
    const bool result = till->CashBoxControl(CBC_Normal, coins, notes, change);
    EXPECT_TRUE(play.done());
    EXPECT_TRUE(result) << till->ErrorCode() << " " << till->ErrorDescription();
    EXPECT_EQ(till->ErrorCode(), 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Hay un saldo disponible de 5,00 EUR"});
    EXPECT_TRUE(runToRest());
    EXPECT_EQ(server.machine().find(200)->level, 0);
    EXPECT_EQ(server.machine().stockValue(), notesInTheStock);
    EXPECT_EQ(change, notesInTheStock) << "the change told holds coins that went to the cash box";
    endRow();
  }
}

// The settled charge's end, told busy, comes while the cash-box window is
// open: before any closing (the charge is still the last operation the
// object began), or once a closing done in the window has ended. It ends
// nothing there: the window stays open until the operator closes it, and
// the call tells the closing's result, not that end's error.
TEST_F(LateEnd, TheSettledChargesEndClosesNoCashBoxWindow) {
  const auto cashBox = [] { return shownWindow<Caja>("Caja"); };
  const End& end = kEnds[1];
  for (const bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "after a closing" : "before any closing");
    for (const auto& d : server.machine().denominations()) setLevel(d.value, d.value == 500 ? 5 : 0, d.coin);
    const int operation = leaveAChargeStopped();
    const std::int64_t cashBoxBefore = cashBoxValue();
    bool raised = false;
    lateEndRaised = QObject::connect(&till->machine(), &tw::TWarden::Disabled,
                                     [&](std::int32_t, const std::string&, std::int32_t, std::int32_t, std::uint8_t,
                                         std::uint8_t Operation) { raised = raised || Operation == operation; });
    std::vector<Step> steps;
    if (closing)
      steps = {{[=] { return cashBox() && !cashBox()->subWindow(); }, [=] { clickLater(cashBox()->cmdArquear); }},
               {[] { return shownWindow<CierreCaja>("CierreCaja"); },
                [] { clickLater(shownWindow<CierreCaja>("CierreCaja")->cmdNiveles); }}};
    steps.push_back({[=] { return cashBox() && !cashBox()->subWindow(); },
                     [=, this] {
                       server.push("$100|" + std::to_string(end.error) + "|" + end.text + "|500|1250|1|" +
                                   std::to_string(operation) + "#");
                     }});
    steps.push_back({[&] { return raised; },
                     [=] {
                       ASSERT_TRUE(cashBox()) << "the settled charge's end closed the cash-box window";
                       clickLater(cashBox()->cmdCerrar);
                     }});
    Play play(std::move(steps));
    std::int32_t coins = -7, notes = -7, change = -7;
    const bool result = till->CashBoxControl(CBC_Normal, coins, notes, change);
    EXPECT_TRUE(play.done());
    EXPECT_TRUE(result) << till->ErrorCode() << " " << till->ErrorDescription();
    EXPECT_EQ(till->ErrorCode(), 0);
    EXPECT_EQ(notes, closing ? cashBoxBefore + 3000 : 0);
    endRow();
  }
}

}  // namespace
}  // namespace lumo
