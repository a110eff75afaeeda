// Two tills on one machine, each with a link of its own: till B is the
// payment object, till A a client the test drives. The machine serves one
// operation at a time, and every link hears every operation's events, so
// B's windows, settles and waits hear A's sales, pay-outs and their ends:
// none of it may move B's figures, end B's windows or keep them waiting.
// The time of the client and of the machine runs only as the test moves it.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "payment/screens/Anadir.h"
#include "payment/screens/Caja.h"
#include "payment/screens/Cambio.h"
#include "payment/screens/Cobrar.h"
#include "payment/screens/Devolver.h"
#include "payment/screens/Pagar.h"
#include "payment/screens/Vaciados.h"
#include "payment/tests/TwoTills.h"
#include "payment/windows/FondoEspera.h"
#include "wire/FrameWriter.h"

namespace lumo {
namespace {

using testing::clickLater;
using testing::Play;
using testing::shownWindow;

struct SecondTill : testing::TwoTills {
  // A's sale of 20,00, paid exactly, whose end reaches the links `lateMs`
  // of the machine's time behind the rest it left.
  void aSaleEndingLate(int lateMs) {
    server.delayEvents(wire::E_DISABLED, lateMs);
    ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
    aNumber = server.machine().operation().number;
    ASSERT_TRUE(server.machine().insert(2000, false).ok());
    ASSERT_TRUE(atRest());
    // B's client has heard A's sale, all but its end.
    ASSERT_TRUE(server.waitUntil(
        [&] { return till->machine().State() == wire::kStateAtRest && !till->machine().eventsQueued(); }));
  }

  // B sent none of `codes` since the received frames were cleared, and A's
  // sale of 20,00 goes on with the 10,00 A's customer put in; A's operator
  // then closes it, for the next row.
  void expectNothingSentIntoASale(std::initializer_list<int> codes) {
    const std::vector<std::string> into = sent(codes);
    EXPECT_TRUE(into.empty()) << "B sent into A's sale: " << ::testing::PrintToString(into);
    EXPECT_EQ(server.machine().operation().number, aNumber);
    EXPECT_TRUE(accepting()) << "A's sale no longer takes money";
    EXPECT_EQ(server.machine().operation().target, 2000) << "A's sale";
    EXPECT_EQ(server.machine().operation().inserted, 1000) << "A's sale";
    ASSERT_TRUE(a.Disable(false)) << a.ErrorDescription();
    ASSERT_TRUE(server.waitUntil([&] { return atRest() && till->machine().State() == wire::kStateAtRest; }));
  }
};

// A's pay-out of 5,00 fails with 28 after its first coin while B's operator
// has the cash-box window open: the window stays open, and B's call tells
// what happened in it (nothing failed), not A's error.
TEST_F(SecondTill, AnotherTillsFailedPayOutLeavesTheCashBoxWindowOpen) {
  setLevel(100, 10);
  const auto cashBox = [] { return shownWindow<Caja>("Caja"); };
  bool openAtTheEnd = false;
  Play play({{[&] { return cashBox() && !cashBox()->subWindow(); },
              [&] {
                server.machine().failNextPayout(28, 1);
                QTimer::singleShot(0, [&] { ASSERT_TRUE(a.Pay(500, false)) << a.ErrorDescription(); });
              }},
             {[&] { return raisedAnEnd([](const End& end) { return end.error == 28; }); },
              [&] {
                openAtTheEnd = cashBox() != nullptr;
                if (cashBox()) clickLater(cashBox()->cmdCerrar);
              }}});
  std::int32_t coins = -7, notes = -7, change = -7;
  const bool result = till->CashBoxControl(CBC_Normal, coins, notes, change);
  EXPECT_TRUE(play.done());
  EXPECT_TRUE(openAtTheEnd) << "A's failed pay-out closed B's cash-box window";
  EXPECT_EQ(server.machine().operation().paidOut, 100) << "A's pay-out did not fail as set";
  EXPECT_TRUE(result) << till->ErrorCode() << " " << till->ErrorDescription();
  EXPECT_EQ(till->ErrorCode(), 0);
  EXPECT_EQ(till->ErrorDescription(), "");
}

// B's add-change takes 5,00 in coins and its operator gives them back: the
// refund window is up while the machine pays them back, a coin a second,
// when the end of A's sale, told 1,5 s behind its rest, reaches B. The
// refund window stays up until B's own pay-back ends.
TEST_F(SecondTill, TheRefundWindowWaitsForItsOwnPayOutNotAnotherTillsEnd) {
  server.machine().setPieceInterval(1000);
  aSaleEndingLate(1500);
  const auto adding = [] { return shownWindow<Añadir>("Añadir"); };
  const auto refund = [] { return shownWindow<Devolver>("Devolver"); };
  bool upAtTheEnd = false;
  Play play({{[&] { return adding() && accepting(); },
              [&] {
                for (const std::int32_t coin : {200, 200, 100}) ASSERT_TRUE(server.machine().insert(coin, true).ok());
              }},
             {[&] { return adding() && adding()->Afegit == 500 && adding()->cmdCancelar->isEnabled(); },
              [&] { clickLater(adding()->cmdCancelar); }},
             {[&] { return refund() != nullptr; }, [&] { pass(1600); }},
             {[&] { return raisedAnEnd([&](const End& end) { return end.operation == aNumber; }); },
              [&] {
                upAtTheEnd = refund() != nullptr;
                pass(5000);
              }}});
  std::int32_t added = -7;
  till->AddChange(added);
  EXPECT_TRUE(play.done());
  EXPECT_TRUE(upAtTheEnd) << "A's end closed B's refund window while B's pay-back ran";
  EXPECT_TRUE(atRest());
  EXPECT_EQ(server.machine().operation().paidOut, 500);
}

// B's charge of 12,50 has 5,00 in when its operator answers No at the
// inactivity question: the machine takes the stop and rests, its end held
// back. While B's window waits for a quiet second at rest, A's operation
// reports a coin every 100 ms: that is no news of B's charge, and the
// window ends within its second, long before A's reports stop.
TEST_F(SecondTill, AnotherTillsReportsDoNotCountInTheQuietSecond) {
  constexpr int kReports = 150;
  server.delayEvents(wire::E_DISABLED, 600000);
  till->model().setTiempoAbort(1);
  answers = {7};
  int reported = 0;
  QTimer reports;
  reports.setInterval(100);
  QObject::connect(&reports, &QTimer::timeout, [&] {
    if (reported == kReports) return reports.stop();
    ++reported;
    server.push("$107|" + std::to_string(100 * reported) + "|2000|" + std::to_string(aNumber) + "#");
  });
  Play play({{[&] { return charge() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }},
             // Its buttons held: the No's stop went out.
             {[&] { return charge() && !charge()->cmdVaciarMonedas->isEnabled(); },
              [&] {
                aNumber = server.machine().operation().number + 50;
                reports.start();
              }}});
  std::int32_t in = -7, out = -7;
  EXPECT_FALSE(till->Charge(1250, in, out));
  const int reportedAtTheReturn = reported;
  reports.stop();
  EXPECT_TRUE(play.done());
  EXPECT_EQ(till->ErrorCode(), 23) << till->ErrorDescription();
  EXPECT_EQ(in, 500);
  EXPECT_LT(reportedAtTheReturn, kReports) << "the window waited for A's reports to stop";
}

// B's customer pays B's charge of 12,50 exactly, or B's pay-out of 5,00
// leaves the machine, and the machine rests, the operation's end held back
// for an hour; then A's Totalize of 20,00 opens A's sale, whose customer
// does not come, or feeds it a 10-cent coin every 5 s, so that the link is
// never quiet for long. Nobody presses anything at B. 21,5 s after the
// rest, B's call ends with 42 (how its operation ended was not heard) and
// the money it heard move, and stops or discards nothing of A's sale, which
// goes on taking A's customer's money. The clock stands still but for the
// test's steps: a call that waits for A's sale is stuck, and the play's
// backstop fails the test.
TEST_F(SecondTill, AnOperationOverAtTheMachineDoesNotWaitForAnotherTillsSale) {
  constexpr double kBoundMs = 30000;
  setLevel(100, 10);
  const struct {
    const char* name;
    bool pay;  // else a charge
    bool aCustomerFeedsCoins;
  } rows[] = {{"B's charge, A's sale quiet", false, false},
              {"B's charge, A's customer feeding coins", false, true},
              {"B's pay-out, A's customer feeding coins", true, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    server.clearReceived();
    server.delayEvents(wire::E_DISABLED, 3600000);
    double restMs = -1;
    int aCoins = 0, aCoinsHeard = 0;
    const auto heard =
        QObject::connect(&till->machine(), qOverload<std::int32_t, std::int32_t, std::uint8_t>(&tw::TWarden::ValueIN),
                         [&](std::int32_t, std::int32_t, std::uint8_t number) {
                           if (number == aNumber) ++aCoinsHeard;
                         });
    // B's client has raised every coin of A's so far.
    const auto allHeard = [&] { return aCoinsHeard == aCoins && !till->machine().eventsQueued(); };
    const auto aCoin = [&] {
      if (row.aCustomerFeedsCoins && server.machine().insert(10, true).ok()) ++aCoins;
    };
    const auto payOut = [] { return shownWindow<Pagar>("Pagar"); };
    std::vector<testsupport::Step> steps = {
        row.pay ? testsupport::Step{[&] { return payOut() && server.machine().operation().paidOut == 500; },
                                    [&] { ASSERT_TRUE(atRest()) << "B's pay-out did not end"; }}
                : testsupport::Step{[&] { return charge() && accepting(); },
                                    [&] {
                                      for (const auto& [value, coin] :
                                           {std::pair{1000, false}, std::pair{200, true}, std::pair{50, true}})
                                        ASSERT_TRUE(server.machine().insert(value, coin).ok());
                                      ASSERT_TRUE(atRest()) << "B's sale did not end";
                                    }},
        // B's client has read its operation's last word and the rest.
        {[&] { return till->machine().State() == wire::kStateAtRest && !till->machine().eventsQueued(); },
         [&] {
           restMs = clock.monotonicMs();
           ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
           aNumber = server.machine().operation().number;
         }},
        {[&] { return till->machine().State() == wire::kStateAccepting; }, {}}};
    for (int i = 0; i < 4; ++i)
      steps.push_back({allHeard, [&] {
                         pass(5000);
                         aCoin();
                       }});
    steps.push_back({allHeard, [&] { pass(1500); }});
    Play play(std::move(steps));
    std::int32_t in = -7, out = -7;
    const bool result = row.pay ? till->Pay(500, out) : till->Charge(1250, in, out);
    const double tookMs = clock.monotonicMs() - restMs;
    QObject::disconnect(heard);
    EXPECT_TRUE(play.done());
    EXPECT_FALSE(result);
    EXPECT_EQ(till->ErrorCode(), 42) << till->ErrorDescription();
    if (row.pay) {
      EXPECT_EQ(out, 500);
    } else {
      EXPECT_EQ(in, 1250);
      EXPECT_EQ(out, 0);
    }
    EXPECT_LE(tookMs, kBoundMs) << "B's call waited for A's sale";
    EXPECT_TRUE(sent({wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION}).empty())
        << "B stopped or discarded A's sale";
    EXPECT_EQ(server.machine().operation().number, aNumber);
    EXPECT_TRUE(accepting()) << "A's sale no longer takes money";
    EXPECT_EQ(server.machine().operation().inserted, 10 * aCoins) << "A's sale";
    // A's operator closes A's sale for the next row.
    ASSERT_TRUE(a.Disable(false)) << a.ErrorDescription();
    ASSERT_TRUE(server.waitUntil([&] { return atRest() && till->machine().State() == wire::kStateAtRest; }));
  }
}

// A controller at fault writes on B's link, after the reply that accepted
// B's start and before any event of B's operation, the frames of another
// operation: another till's sale of 12,50 beside B's charge of 5,00,
// another till's pay-out of 20,00 beside B's of 7,00, another till's sale
// given up beside B's of the same 12,50, or the end of B's own sale before
// repeated. None of it is B's operation: B is told its own sale or
// pay-out, or, where the frames fit B's request but for the amounts, False
// with what it heard and words that say the report did not fit. A
// controller that numbers nothing still sells right.
TEST_F(SecondTill, AnotherOperationsFramesAfterOurStartAreNeverToldAsOurs) {
  using wire::encodeFrame;
  const auto frames = [](std::initializer_list<std::optional<std::string>> each) {
    std::string bytes;
    for (const auto& frame : each) bytes += frame.value_or("");
    return bytes;
  };
  const auto n = [](int value) { return std::to_string(value); };
  const struct {
    const char* name;
    bool pay;  // else a charge
    std::int32_t amount;
    bool saleBefore;  // a sale of 12,50 paid with 20,00 before the call
    bool numbersNothing;
    // The frames written after the start's reply, for B's operation
    // numbered `ours`.
    std::function<std::string(int ours)> written;
    std::int32_t customerPays;  // once B's client raised them; 0 for none
    bool result;
    std::int32_t in, out;
  } rows[] = {
      {"another till's sale beside a charge of 5,00", false, 500, false, false,
       [&](int ours) {
         return frames({encodeFrame(wire::E_VALUEIN, {"500", "1250", n(ours + 100)}),
                        encodeFrame(wire::E_VALUEIN, {"1250", "1250", n(ours + 100)}),
                        encodeFrame(wire::E_DISABLED, {"0", "", "1250", "1250", "1", n(ours + 100)})});
       },
       500, true, 500, 0},
      {"our sale's end repeated beside the next charge", false, 1250, true, false,
       [&](int ours) {
         return *encodeFrame(wire::E_DISABLED, {"0", "", "2000", "1250", "1", n(ours - 1)});
       },
       2000, true, 2000, 750},
      {"another till's sale given up beside a charge of the same 12,50", false, 1250, false, false,
       [&](int ours) {
         return *encodeFrame(wire::E_DISABLED, {"0", "", "0", "1250", "1", n(ours + 100)});
       },
       0, false, 0, 0},
      {"a controller that numbers nothing", false, 1250, false, true,
       [&](int) {
         return frames({encodeFrame(wire::E_STATECHANGE, {"2"}), encodeFrame(wire::E_VALUEIN, {"1250", "1250", "0"}),
                        encodeFrame(wire::E_STATECHANGE, {"1"}),
                        encodeFrame(wire::E_DISABLED, {"0", "", "1250", "1250", "1", "0"})});
       },
       0, true, 1250, 0},
      {"another till's pay-out beside a pay-out of 7,00", true, 700, false, false,
       [&](int ours) {
         // The machine has not begun B's pay-out yet: `ours` is the one before.
         return frames({encodeFrame(wire::E_VALUEOUT, {"2000", "2000", n(ours + 101)}),
                        encodeFrame(wire::E_DISABLED, {"0", "", "2000", "2000", "1", n(ours + 101)})});
       },
       0, true, 0, 700},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& [value, coin] : {std::pair{50, true}, std::pair{100, true}, std::pair{200, true}})
      setLevel(value, 10, coin);
    setLevel(500, 5, false);
    // The machine begins B's pay-out only once the frames were heard, as
    // one slow to act that answered at once.
    if (row.pay)
      server.script(wire::C_PAY, standins::controller::ReplyScript::answer(*wire::successReply(wire::C_PAY), 1));
    if (row.saleBefore) {
      Play paid(
          {{[&] { return charge() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}});
      std::int32_t in = -7, out = -7;
      ASSERT_TRUE(till->Charge(1250, in, out)) << till->ErrorDescription();
      ASSERT_EQ(in - out, 1250);
    }
    if (row.numbersNothing) server.script(wire::C_TOTALIZE, standins::controller::ReplyScript::answer("$42|1#", 1));
    server.clearReceived();
    raised.clear();
    const int started = row.pay ? wire::C_PAY : wire::C_TOTALIZE;
    const auto window = [&] { return row.pay ? shownWindow<Pagar>("Pagar") != nullptr : charge() != nullptr; };
    std::vector<testsupport::Step> steps = {{[&] { return window() && !sent({started}).empty(); },
                                             [&] { server.push(row.written(server.machine().operation().number)); }}};
    if (row.customerPays > 0 || row.pay)
      steps.push_back({[&] { return !raised.empty() && !till->machine().eventsQueued(); },
                       [&] {
                         if (row.pay) {
                           ASSERT_TRUE(server.machine().pay(row.amount, false).ok());
                           return server.machine().runAfterReply();
                         }
                         ASSERT_TRUE(server.machine().insert(row.customerPays, false).ok());
                       }});
    Play play(std::move(steps));
    std::int32_t in = -7, out = -7;
    const bool result = row.pay ? till->Pay(row.amount, out) : till->Charge(row.amount, in, out);
    EXPECT_TRUE(play.done());
    EXPECT_EQ(result, row.result) << till->ErrorCode() << " " << till->ErrorDescription();
    if (!row.pay) {
      EXPECT_EQ(in, row.in);
    }
    EXPECT_EQ(out, row.out);
    if (row.result) {
      EXPECT_EQ(till->ErrorCode(), 0) << till->ErrorDescription();
    } else {
      EXPECT_EQ(till->ErrorCode(), wire::kErrUnexpected);
      EXPECT_EQ(till->ErrorDescription(), "El informe de la máquina no cuadra con la operación pedida");
    }
    server.machine().reset();
    ASSERT_TRUE(server.waitUntil(
        [&] { return till->machine().State() == wire::kStateAtRest && !till->machine().eventsQueued(); }));
  }
}

// B's add-change takes 5,00 in coins and its operator gives them back. The
// machine starts paying them back (state 5), and the controller writes the
// end of another till's operation just ahead of its answer to B's read of
// the target: B's client raises that end right behind B's state 5, before
// the refund window is shown. It is not B's end: the refund window comes
// up, and stays up until B's own pay-back ends.
TEST_F(SecondTill, AnotherTillsEndBehindThePayBacksStartLeavesTheRefundWindowToShow) {
  server.machine().setPieceInterval(1000);
  const auto adding = [] { return shownWindow<Añadir>("Añadir"); };
  const auto refund = [] { return shownWindow<Devolver>("Devolver"); };
  Play play({{[&] { return adding() && accepting(); },
              [&] {
                for (const std::int32_t coin : {200, 200, 100}) ASSERT_TRUE(server.machine().insert(coin, true).ok());
              }},
             {[&] { return adding() && adding()->Afegit == 500 && adding()->cmdCancelar->isEnabled(); },
              [&] {
                server.script(wire::C_TARGETVALUE,
                              standins::controller::ReplyScript::answer(
                                  "$100|0||2000|2000|1|" + std::to_string(server.machine().operation().number + 50) +
                                      "#" + *wire::successReply(wire::C_TARGETVALUE, {"500"}),
                                  1));
                clickLater(adding()->cmdCancelar);
              }},
             {[&] { return refund() != nullptr; }, [&] { pass(5000); }}});
  std::int32_t added = -7;
  till->AddChange(added);
  EXPECT_TRUE(play.done()) << "the refund window was not shown";
  EXPECT_FALSE(sent({wire::C_TARGETVALUE}).empty()) << "the target was not read";
  EXPECT_TRUE(atRest());
  EXPECT_EQ(server.machine().operation().paidOut, 500);
}

// B's charge of 12,50 is paid exactly and the machine rests; its end, held
// back, reaches B's link as a frame B's client cannot decode only while
// A's sale of 20,00 runs. B's window ends on it and sends nothing into A's
// sale, no stop and no discard, also with OnErrorDiscard; A's sale goes on
// and is told its own end once its customer pays.
TEST_F(SecondTill, AnUndecodedEndAfterTheRestSendsNothingIntoAnotherTillsSale) {
  const struct {
    const char* name;
    bool discard;
  } rows[] = {{"without OnErrorDiscard", false}, {"with OnErrorDiscard", true}};
  struct AEnd {
    std::int32_t error, value;
  };
  std::map<int, AEnd> aEnds;  // by the operation's number
  QObject::connect(&a, &tw::TWarden::Disabled,
                   [&](std::int32_t ErrorCode, const std::string&, std::int32_t CurrentValue, std::int32_t,
                       std::uint8_t, std::uint8_t Operation) {
                     aEnds[Operation] = {ErrorCode, CurrentValue};
                   });
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    till->setOnErrorDiscard(row.discard);
    server.delayEvents(wire::E_DISABLED, 3600000);
    int ours = -1;
    Play play({{[&] { return charge() && accepting(); },
                [&] {
                  ours = server.machine().operation().number;
                  for (const auto& [value, coin] : {std::pair{1000, false}, std::pair{200, true}, std::pair{50, true}})
                    ASSERT_TRUE(server.machine().insert(value, coin).ok());
                  ASSERT_TRUE(atRest()) << "B's sale did not end";
                }},
               // B's client has read its sale's last word and the rest.
               {[&] { return till->machine().State() == wire::kStateAtRest && !till->machine().eventsQueued(); },
                [&] {
                  ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
                  aNumber = server.machine().operation().number;
                }},
               {[&] { return till->machine().State() == wire::kStateAccepting && !till->machine().eventsQueued(); },
                [&] {
                  server.clearReceived();
                  server.push("$100|0|Fin|zz|1250|1|" + std::to_string(ours) + "#");
                }}});
    std::int32_t in = -7, out = -7;
    till->Charge(1250, in, out);
    EXPECT_TRUE(play.done());
    EXPECT_EQ(in, 1250);
    const std::vector<std::string> into =
        sent({wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION});
    EXPECT_TRUE(into.empty()) << "B sent into A's sale: " << ::testing::PrintToString(into);
    EXPECT_EQ(server.machine().operation().number, aNumber);
    ASSERT_TRUE(accepting()) << "A's sale no longer takes money";
    ASSERT_TRUE(server.machine().insert(2000, false).ok());
    ASSERT_TRUE(server.waitUntil([&] { return aEnds.count(aNumber) > 0; })) << "A was told no end of its sale";
    EXPECT_EQ(aEnds[aNumber].error, 0);
    EXPECT_EQ(aEnds[aNumber].value, 2000);
    ASSERT_TRUE(server.waitUntil([&] { return till->machine().State() == wire::kStateAtRest; }));
  }
}

// B's charge stands stopped at the machine, and B's operator answers No at
// the inactivity question: B's window stops its charge, which the machine
// takes and goes on standing, until the person at it resets it: it rests
// with no end told. A's Totalize of 20,00 then opens A's sale before B's
// window has had a quiet second. B's window sends nothing into A's sale, no
// stop and no discard: what the machine takes after B's rest is A's. A's
// sale goes on, and B's call ends given up.
TEST_F(SecondTill, AStoppedChargeThatRestsSendsNoStopIntoTheSaleAfterIt) {
  till->model().setTiempoAbort(1);
  answers = {7};
  Play play({{[&] { return charge() && accepting(); }, [&] { server.machine().setState(wire::kStateStopped); }},
             // B's stop went out to a machine standing stopped.
             {[&] {
                return !sent({wire::C_DISABLE}).empty() && till->machine().State() == wire::kStateStopped &&
                       !till->machine().eventsQueued();
              },
              [&] { server.machine().reset(); }},
             {[&] { return till->machine().State() == wire::kStateAtRest && !till->machine().eventsQueued(); },
              [&] {
                server.clearReceived();
                ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
                aNumber = server.machine().operation().number;
              }}});
  std::int32_t in = -7, out = -7;
  EXPECT_FALSE(till->Charge(1250, in, out));
  EXPECT_TRUE(play.done());
  EXPECT_EQ(till->ErrorCode(), 23) << till->ErrorDescription();
  const std::vector<std::string> into = sent({wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION});
  EXPECT_TRUE(into.empty()) << "B sent into A's sale: " << ::testing::PrintToString(into);
  EXPECT_EQ(server.machine().operation().number, aNumber);
  EXPECT_TRUE(accepting()) << "A's sale no longer takes money";
  ASSERT_TRUE(a.Disable(false)) << a.ErrorDescription();
  ASSERT_TRUE(server.waitUntil([&] { return atRest() && till->machine().State() == wire::kStateAtRest; }));
}

// B's operation rests and its end, held back, is late; A's Totalize of
// 20,00 opens A's sale, and A's customer puts in 10,00. A's state 2 frees
// none of B's buttons, and what B's operator presses (Cobrar's Cancelar or
// Escape, Añadir's Cancelar or Aceptar) sends nothing into A's sale: no
// Totalize, no read of its amounts. The machine's answer to B's question,
// 20 s after the rest, shows B's operation over; or the operator answers
// No at the inactivity question, with nothing to stop. B's call ends with
// 42 and what it heard, and with OnErrorDiscard discards nothing of A's
// sale.
TEST_F(SecondTill, AButtonOfAnOperationOverAtTheMachineSendsNothingIntoAnotherTillsSale) {
  const auto adding = [] { return shownWindow<Añadir>("Añadir"); };
  const struct {
    const char* name;
    bool charging;  // else an add-change
    bool question;  // the inactivity question comes every second, answered Aceptar until the press
    std::function<void()> press;
    std::function<QAbstractButton*()> button;
  } rows[] = {
      // A click the window system delivered as the button was held.
      {"Cobrar's Cancelar", true, false, [] { emit charge()->Command1->clicked(); }, [] { return charge()->Command1; }},
      {"Cobrar's Escape", true, false, [] { QTest::keyClick(charge(), Qt::Key_Escape); },
       [] { return charge()->Command1; }},
      {"Añadir's Cancelar", false, false, [=] { emit adding()->cmdCancelar->clicked(); },
       [=] { return adding()->cmdCancelar; }},
      {"Añadir's Aceptar", false, false, [=] { emit adding()->cmdAceptar->clicked(); },
       [=] { return adding()->cmdAceptar; }},
      {"Cobrar's inactivity question answered No", true, true, [&] { answers = {7}; },
       [] { return charge()->Command1; }},
  };
  till->setOnErrorDiscard(true);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    server.delayEvents(wire::E_DISABLED, 3600000);
    till->model().setTiempoAbort(row.question ? 1 : 0);
    answers.clear();
    const auto shown = [&] { return row.charging ? charge() != nullptr : adding() != nullptr; };
    bool freed = true;
    std::vector<testsupport::Step> steps;
    if (row.charging) {
      steps.push_back(
          {[&] { return charge() && accepting(); },
           [&] {
             for (const auto& [value, coin] : {std::pair{1000, false}, std::pair{200, true}, std::pair{50, true}})
               ASSERT_TRUE(server.machine().insert(value, coin).ok());
           }});
    } else {
      // The operator keeps the 5,00 put in: the machine ends the charge.
      steps.push_back(
          {[&] { return adding() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }});
      steps.push_back({[&] { return adding() && adding()->Afegit == 500 && adding()->cmdAceptar->isEnabled(); },
                       [&] { adding()->cmdAceptar->click(); }});
    }
    steps.push_back({[&] {
                       return shown() && atRest() && till->machine().State() == wire::kStateAtRest &&
                              !till->machine().eventsQueued();
                     },
                     [&] {
                       ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
                       aNumber = server.machine().operation().number;
                       ASSERT_TRUE(server.machine().insert(1000, false).ok());
                     }});
    // B's client has raised A's state 2 and A's note.
    steps.push_back({[&] {
                       return shown() && till->machine().State() == wire::kStateAccepting &&
                              !till->machine().eventsQueued() && server.machine().operation().inserted == 1000;
                     },
                     [&] {
                       freed = row.button()->isEnabled();
                       server.clearReceived();
                       row.press();
                     }});
    if (!row.question) steps.push_back({shown, [&] { pass(21500); }});
    Play play(std::move(steps));
    std::int32_t in = -7, out = -7, added = -7;
    const bool result = row.charging ? till->Charge(1250, in, out) : till->AddChange(added);
    EXPECT_TRUE(play.done());
    EXPECT_FALSE(freed) << "A's state 2 freed B's button";
    const std::vector<std::string> into = sent(
        {wire::C_TOTALIZE, wire::C_VALUEIN, wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION});
    EXPECT_TRUE(into.empty()) << "B sent into A's sale: " << ::testing::PrintToString(into);
    EXPECT_FALSE(result);
    EXPECT_EQ(till->ErrorCode(), 42) << till->ErrorDescription();
    EXPECT_EQ(row.charging ? in : added, row.charging ? 1250 : 500);
    EXPECT_EQ(server.machine().operation().number, aNumber);
    EXPECT_TRUE(accepting()) << "A's sale no longer takes money";
    EXPECT_EQ(server.machine().operation().inserted, 1000) << "A's sale";
    // A's operator closes A's sale for the next row.
    ASSERT_TRUE(a.Disable(false)) << a.ErrorDescription();
    ASSERT_TRUE(server.waitUntil([&] { return atRest() && till->machine().State() == wire::kStateAtRest; }));
  }
}

// B's change window takes B's customer's 10,00 and its acceptance ends at
// the machine: B's operator's Aceptar (two 5,00 notes picked) ends it, or
// the machine's own console does before any pick. The machine rests, the
// end held back; A's Totalize of 20,00 opens A's sale, and A's customer
// puts in 10,00. What B's operator does then (Cancelar, delivered as the
// button was held; or two 5,00 notes picked and Aceptar) sends nothing into
// A's sale: no Totalize that would close it at B's 10,00, no stop, no read
// of its amounts. 20 s after the rest B's call ends with 42 and B's 10,00.
TEST_F(SecondTill, TheChangeWindowSendsNothingIntoAnotherTillsSaleOnceItsAcceptanceEnded) {
  const auto change = [] { return shownWindow<Cambio>("Cambio"); };
  // The operator picks two 5,00 notes.
  const auto pickTwoFives = [this, change] {
    for (std::uint8_t i = 0; i < till->model().NumeroDenominacions(); ++i)
      if (till->model().Denoms(i) == 500 && i >= till->model().NumeroMonedes()) {
        testing::pick(*change(), i);
        testing::pick(*change(), i);
      }
  };
  const struct {
    const char* name;
    bool acceptedByTheOperator;  // else the machine's console ends the acceptance
    // Presses and tells whether the button was free as it was pressed.
    std::function<bool()> press;
  } rows[] = {
      {"Cancelar after the operator's Aceptar", true,
       [=] {
         const bool free = change()->cmdCancel->isEnabled();
         emit change()->cmdCancel->clicked();
         return free;
       }},
      {"pieces picked and Aceptar after the machine's own end", false,
       [=] {
         pickTwoFives();
         const bool free = change()->cmdOK->isEnabled();
         change()->cmdOK->click();
         return free;
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Pieces to pick from: B's till reads the levels.
    setLevel(500, 5, false);
    till->model().RefrescaActuals();
    server.delayEvents(wire::E_DISABLED, 3600000);
    answers.clear();
    bool freed = true;
    std::vector<testsupport::Step> steps = {
        {[&] { return change() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(1000, false).ok()); }},
        {[&] { return change() && change()->ValorEntrado == 1000; },
         [&] {
           if (row.acceptedByTheOperator) {
             pickTwoFives();
             ASSERT_TRUE(change()->cmdOK->isEnabled());
             change()->cmdOK->click();
           } else {
             ASSERT_TRUE(server.machine().disable(false).ok());
             server.machine().runAfterReply();
           }
         }},
        {[&] {
           return change() && atRest() && till->machine().State() == wire::kStateAtRest &&
                  !till->machine().eventsQueued();
         },
         [&] {
           ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
           aNumber = server.machine().operation().number;
           ASSERT_TRUE(server.machine().insert(1000, false).ok());
         }},
        // B's client has raised A's state 2 and A's note.
        {[&] {
           return change() && till->machine().State() == wire::kStateAccepting && !till->machine().eventsQueued() &&
                  server.machine().operation().inserted == 1000;
         },
         [&] {
           server.clearReceived();
           freed = row.press();
         }},
        {change, [&] { pass(21500); }}};
    Play play(std::move(steps));
    std::int32_t in = -7, out = -7;
    const bool result = till->Change(in, out);
    EXPECT_TRUE(play.done());
    EXPECT_FALSE(freed) << "A's sale freed B's button";
    EXPECT_FALSE(result);
    EXPECT_EQ(till->ErrorCode(), 42) << till->ErrorDescription();
    EXPECT_EQ(in, 1000);
    EXPECT_EQ(out, 0);
    expectNothingSentIntoASale({wire::C_TOTALIZE, wire::C_VALUEIN, wire::C_DISABLE, wire::C_DISCARDOPERATION,
                                wire::C_DISCARDPAYOPERATION, wire::C_PAYSPECIFIC});
  }
}

// A's sale of 20,00 runs, A's customer has put in 10,00, when B's change
// window opens with nothing of B's at the machine: a pay-out of chosen
// pieces, not begun before Aceptar, or a change whose Enable the busy
// machine refused. B's operator's Cancelar reads nothing of A's sale and
// stops or closes nothing of it, nor gives back A's customer's money.
TEST_F(SecondTill, TheChangeWindowsCancelWithNothingOfOursSendsNothingIntoAnotherTillsSale) {
  const auto change = [] { return shownWindow<Cambio>("Cambio"); };
  const struct {
    const char* name;
    std::int32_t credit;  // PaySpecific's amount; 0 a change
  } rows[] = {{"a pay-out of chosen pieces", 500}, {"a change the machine refused", 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
    aNumber = server.machine().operation().number;
    ASSERT_TRUE(server.machine().insert(1000, false).ok());
    ASSERT_TRUE(server.waitUntil(
        [&] { return till->machine().State() == wire::kStateAccepting && !till->machine().eventsQueued(); }));
    server.clearReceived();
    Play play({{[&] { return change() != nullptr; },
                [&] {
                  server.clearReceived();
                  emit change()->cmdCancel->clicked();
                }}});
    std::int32_t in = -7, out = -7;
    if (row.credit > 0)
      till->PaySpecific(row.credit, out);
    else
      till->Change(in, out);
    EXPECT_TRUE(play.done());
    EXPECT_EQ(out, 0);
    expectNothingSentIntoASale(
        {wire::C_TOTALIZE, wire::C_VALUEIN, wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION});
  }
}

// A controller at fault writes on B's link, after the reply that accepted
// B's pay-out of chosen pieces and before any event of it, another till's
// pay-out of 20,00 and its end; then the machine pays B's pieces: a
// PaySpecific of one 5,00 note, or the two 5,00 notes of a change of the
// customer's 10,00. B is told its own pieces, or False with what it heard
// and words that say the report did not fit: never True with another
// till's 20,00.
TEST_F(SecondTill, AnotherPayOutsFramesAfterOurChosenPiecesStartAreNeverToldAsOurs) {
  using wire::encodeFrame;
  const auto change = [] { return shownWindow<Cambio>("Cambio"); };
  const struct {
    const char* name;
    std::int32_t credit;  // PaySpecific's amount; 0 a change of the customer's 10,00
    int fives;            // the 5,00 notes picked
  } rows[] = {{"a pay-out of chosen pieces", 500, 1}, {"a change", 0, 2}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    setLevel(500, 5, false);
    till->model().RefrescaActuals();
    const int code = row.credit > 0 ? wire::C_PAYSPECIFICEX : wire::C_PAYSPECIFIC;
    server.script(code, standins::controller::ReplyScript::answer(*wire::successReply(code), 1));
    server.clearReceived();
    int other = -1;
    std::vector<testsupport::Step> steps;
    if (row.credit == 0)
      steps.push_back(
          {[&] { return change() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(1000, false).ok()); }});
    steps.push_back({[&] { return change() && (row.credit > 0 || change()->ValorEntrado == 1000); },
                     [&] {
                       for (std::uint8_t i = till->model().NumeroMonedes(); i < till->model().NumeroDenominacions();
                            ++i)
                         for (int n = 0; n < row.fives && till->model().Denoms(i) == 500; ++n)
                           testing::pick(*change(), i);
                       ASSERT_TRUE(change()->cmdOK->isEnabled());
                       change()->cmdOK->click();
                     }});
    steps.push_back({[&] { return !sent({code}).empty(); },
                     [&] {
                       other = server.machine().operation().number + 101;
                       server.push(
                           *encodeFrame(wire::E_VALUEOUT, {"2000", "2000", std::to_string(other)}) +
                           *encodeFrame(wire::E_DISABLED, {"0", "", "2000", "2000", "1", std::to_string(other)}));
                     }});
    steps.push_back({[&] {
                       return raisedAnEnd([&](const End& end) { return end.operation == other; }) &&
                              !till->machine().eventsQueued();
                     },
                     [&] {
                       ASSERT_TRUE(server.machine().paySpecific({500}, {row.fives}, false).ok());
                       server.machine().runAfterReply();
                     }});
    steps.push_back({[] { return shownWindow<Devolver>("Devolver") == nullptr; }, [&] { pass(5000); }});
    Play play(std::move(steps));
    std::int32_t in = -7, out = -7;
    const bool result = row.credit > 0 ? till->PaySpecific(row.credit, out) : till->Change(in, out);
    EXPECT_TRUE(play.done());
    if (result) {
      EXPECT_EQ(out, 500 * row.fives);
    } else {
      EXPECT_EQ(till->ErrorCode(), wire::kErrUnexpected);
      EXPECT_EQ(till->ErrorDescription(), "El informe de la máquina no cuadra con la operación pedida");
    }
    EXPECT_EQ(server.machine().operation().paidOut, 500 * row.fives) << "B's pieces";
    ASSERT_TRUE(server.waitUntil([&] { return atRest() && till->machine().State() == wire::kStateAtRest; }));
  }
}

// B's charge of 12,50 is paid exactly, B's pay-out of 5,00 leaves the
// machine, or the 5,00 of B's add-change is given back under the refund
// window, and the machine rests, the end held back; A's sale opens and
// asks A's operator a question: A's customer's protected 10,00 note, or
// A's change in more coins than the machine pays unasked. The question is
// A's: B's windows neither show it to B's operator nor answer it into A's
// sale, and end 20 s after the rest with 42.
TEST_F(SecondTill, AnotherTillsQuestionIsNeitherAskedNorAnsweredAtAWindowWhoseOperationRested) {
  enum class B { Charge, PayOut, GiveBack };
  const auto payOut = [] { return shownWindow<Pagar>("Pagar"); };
  const auto adding = [] { return shownWindow<Añadir>("Añadir"); };
  const auto refund = [] { return shownWindow<Devolver>("Devolver"); };
  const struct {
    const char* name;
    B b;
    bool protectedNote;  // else a change over the max coins
  } rows[] = {{"B's charge, A's protected note", B::Charge, true},
              {"B's charge, A's change over the max coins", B::Charge, false},
              {"B's pay-out, A's protected note", B::PayOut, true},
              {"B's pay-out, A's change over the max coins", B::PayOut, false},
              {"B's refund window, A's protected note", B::GiveBack, true},
              {"B's refund window, A's change over the max coins", B::GiveBack, false}};
  server.machine().setProtectedNotes({1000});
  ASSERT_TRUE(server.machine().setProperty(wire::P_MaxCoins, 1).ok());
  bool questionHeard = false;
  QObject::connect(&till->machine(), &tw::TWarden::ProtectedValueNote, [&] { questionHeard = true; });
  QObject::connect(&till->machine(), &tw::TWarden::MaxCoinsWarning, [&] { questionHeard = true; });
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A's change of 2,50 is paid in coins only.
    for (const auto& d : server.machine().denominations()) setLevel(d.value, 0, d.coin);
    setLevel(100, 10);
    setLevel(50, 10);
    server.machine().setPieceInterval(row.b == B::GiveBack ? 1000 : 0);
    server.delayEvents(wire::E_DISABLED, 3600000);
    boxes.clear();
    questionHeard = false;
    const auto shown = [&] {
      return row.b == B::Charge ? charge() != nullptr : row.b == B::PayOut ? payOut() != nullptr : refund() != nullptr;
    };
    std::vector<testsupport::Step> steps;
    switch (row.b) {
      case B::Charge:
        steps.push_back({[&] { return charge() && accepting(); },
                         [&] {
                           for (const auto& [value, coin] : {std::pair{500, false}, std::pair{500, false},
                                                             std::pair{200, true}, std::pair{50, true}})
                             ASSERT_TRUE(server.machine().insert(value, coin).ok());
                         }});
        break;
      case B::PayOut:
        steps.push_back({[&] { return payOut() && server.machine().operation().paidOut == 500; }, {}});
        break;
      case B::GiveBack:
        steps.push_back({[&] { return adding() && accepting(); },
                         [&] {
                           for (const std::int32_t coin : {200, 200, 100})
                             ASSERT_TRUE(server.machine().insert(coin, true).ok());
                         }});
        steps.push_back({[&] { return adding() && adding()->Afegit == 500 && adding()->cmdCancelar->isEnabled(); },
                         [&] { clickLater(adding()->cmdCancelar); }});
        // The pay-back, a coin a second, under the refund window.
        steps.push_back({[&] { return refund() != nullptr; }, [&] { pass(5000); }});
        break;
    }
    steps.push_back({[&] {
                       return shown() && atRest() && till->machine().State() == wire::kStateAtRest &&
                              !till->machine().eventsQueued();
                     },
                     [&] {
                       ASSERT_TRUE(a.Totalize(row.protectedNote ? 2000 : 1750, true)) << a.ErrorDescription();
                       aNumber = server.machine().operation().number;
                       server.clearReceived();
                       ASSERT_TRUE(server.machine().insert(row.protectedNote ? 1000 : 2000, false).ok());
                     }});
    steps.push_back(
        {[&] { return shown() && questionHeard && !till->machine().eventsQueued(); }, [&] { pass(21500); }});
    Play play(std::move(steps));
    std::int32_t in = -7, out = -7;
    const bool result = row.b == B::Charge   ? till->Charge(1250, in, out)
                        : row.b == B::PayOut ? till->Pay(500, out)
                                             : till->AddChange(in);
    EXPECT_TRUE(play.done());
    EXPECT_TRUE(boxes.empty()) << "B's operator was asked A's question: " << ::testing::PrintToString(boxes);
    const std::vector<std::string> into = sent({wire::C_ACCEPTPENDING, wire::C_REJECTPENDING});
    EXPECT_TRUE(into.empty()) << "B answered into A's sale: " << ::testing::PrintToString(into);
    EXPECT_FALSE(result);
    EXPECT_EQ(till->ErrorCode(), 42) << till->ErrorDescription();
    if (row.b == B::PayOut) {
      EXPECT_EQ(out, 500);
    } else {
      EXPECT_EQ(in, row.b == B::Charge ? 1250 : 0);
    }
    EXPECT_EQ(server.machine().operation().number, aNumber);
    // A's operator answers A's question and closes A's sale, for the next row.
    server.machine().setPieceInterval(0);
    if (row.protectedNote) {
      ASSERT_TRUE(a.RejectPending()) << a.ErrorDescription();
      ASSERT_TRUE(server.waitUntil([&] { return server.machine().noteInBezel(); }));
      ASSERT_TRUE(server.machine().takeNote().ok());
      ASSERT_TRUE(a.Disable(false)) << a.ErrorDescription();
    } else {
      ASSERT_TRUE(a.AcceptPending()) << a.ErrorDescription();
    }
    ASSERT_TRUE(server.waitUntil([&] { return atRest() && till->machine().State() == wire::kStateAtRest; }));
  }
}

// B's charge of 12,50 asks its operator a question of the machine's: a
// protected note of 50,00 put in, or change of 7,50 in more coins than the
// most allowed for 20,00 put in. The operator holds the question while the
// machine is reset at the till (at rest, no end told) and till A's sale of
// 20,00 begins, its customer's 10,00 in; then answers it Yes or No. B's
// operation is over: B's answer reaches the machine no more, where it would
// take or refuse whatever A's sale has pending, and A's sale goes on.
// Disabled until the window's machine questions ask the record whether its
// operation still runs there, after the box as well as before it.
TEST_F(SecondTill, AQuestionAnsweredAfterTheOperationEndedSendsNothingIntoAnotherTillsSale) {
  const struct {
    const char* name;
    const char* question;  // how its box begins
    bool protectedNote;    // else too many coins in the change
  } questions[] = {{"a protected note", "Se ha introducido un billete", true},
                   {"too many coins", "Se van a devolver", false}};
  server.machine().setProtectedNotes({5000});
  ASSERT_TRUE(server.machine().setProperty(wire::P_MaxCoins, 2).ok());
  for (const std::int32_t coin : {200, 100, 50}) setLevel(coin, 10);
  for (const auto& question : questions)
    for (const int answer : {6, 7}) {
      SCOPED_TRACE(std::string(question.name) + (answer == 6 ? ", Yes" : ", No"));
      bool asked = false;
      std::vector<std::string> afterTheEnd;
      platform::forms::setAnswerer([&](const platform::forms::MessageBoxRequest& box) {
        boxes.push_back(box.prompt);
        if (asked || box.prompt.rfind(question.question, 0) != 0) return int(platform::forms::vbOK);
        asked = true;
        server.machine().reset();
        EXPECT_TRUE(server.waitUntil([&] { return till->machine().State() == wire::kStateAtRest; }));
        EXPECT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
        aNumber = server.machine().operation().number;
        EXPECT_TRUE(server.machine().insert(1000, false).ok());
        EXPECT_TRUE(server.waitUntil([&] { return till->machine().State() == wire::kStateAccepting; }));
        server.clearReceived();
        return answer;
      });
      Play play({{[&] { return charge() && accepting(); },
                  [&] { ASSERT_TRUE(server.machine().insert(question.protectedNote ? 5000 : 2000, false).ok()); }}});
      std::int32_t in = -7, out = -7;
      lapse = true;
      till->Charge(1250, in, out);
      lapse = false;
      answerInTurn();
      EXPECT_TRUE(play.done());
      ASSERT_TRUE(asked) << "the question never came";
      const std::vector<std::string> into = sent({wire::C_ACCEPTPENDING, wire::C_REJECTPENDING, wire::C_DISABLE,
                                                  wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION});
      EXPECT_TRUE(into.empty()) << "B sent into A's sale: " << ::testing::PrintToString(into);
      EXPECT_TRUE(server.machine().operationOpen() && server.machine().operation().number == aNumber)
          << "A's sale ended";
      EXPECT_EQ(server.machine().operation().inserted, 1000) << "A's sale";
      // A's operator closes A's sale for the next row.
      ASSERT_TRUE(a.Disable(false)) << a.ErrorDescription();
      ASSERT_TRUE(server.waitUntil([&] { return atRest() && till->machine().State() == wire::kStateAtRest; }));
    }
}

// B's operator empties the change of coins, and the machine takes the
// emptying, reports one piece of it and then nothing more, while another
// operation reports a piece to the cash box every minute of the clock:
// those are no word of B's emptying, which is given up as unanswered
// (92) once it has moved nothing for the bound.
TEST_F(SecondTill, AnotherTillsPiecesDoNotKeepAnEmptyingWaiting) {
  constexpr int kPieces = 60;
  constexpr int kOurs = 30, kTheirs = 77;
  server.script(wire::C_EMPTYDEVICE,
                standins::controller::ReplyScript::answer(*wire::successReply(wire::C_EMPTYDEVICE), 1));
  const auto cashBox = [] { return shownWindow<Caja>("Caja"); };
  const auto emptying = [] { return shownWindow<Vaciados>("Vaciados"); };
  const auto waiting = [] { return shownWindow<FondoEspera>("FondoEspera"); };
  int pieces = 0;
  bool stalledInTime = false;
  QTimer theirs;
  theirs.setInterval(250);
  QObject::connect(&theirs, &QTimer::timeout, [&] {
    if (!waiting()) {
      stalledInTime = pieces < kPieces;
      return theirs.stop();
    }
    if (pieces == kPieces) {
      theirs.stop();
      return testsupport::hideEveryWindow();
    }
    ++pieces;
    pass(60000);
    server.push("$109|100|0|" + std::to_string(kTheirs) + "#");
  });
  Play play({{[=] { return cashBox() && !cashBox()->subWindow(); }, [=] { clickLater(cashBox()->cmdVaciados); }},
             {emptying, [=] { clickLater(emptying()->cmdMonedas2); }},
             {waiting,
              [&] {
                server.push("$109|100|0|" + std::to_string(kOurs) + "#");
                theirs.start();
              }},
             {[&] { return !theirs.isActive() && cashBox() && !cashBox()->subWindow(); },
              [=] { clickLater(cashBox()->cmdCerrar); }}});
  std::int32_t coins = -7, notes = -7, change = -7;
  till->CashBoxControl(CBC_Normal, coins, notes, change);
  EXPECT_TRUE(play.done());
  EXPECT_TRUE(stalledInTime) << "another till's pieces kept B's emptying waiting past its bound";
  EXPECT_EQ(boxes, std::vector<std::string>{"Timeout esperando respuesta de Tillwarden (HLSV)"});
}

// B's charge of 12,50 is pressed, and its Totalize never reaches the
// machine (no answer: B cannot tell it began nothing). Meanwhile A's sale
// of 20,00 begins and takes its customer's 10,00. B's window settles what
// its Totalize may have begun without taking A's sale for it: B is told no
// money taken, and neither reads nor discards A's sale, which goes on. (The
// stop B owes a charge that may have begun, the machine refuses while A's
// sale runs.)
TEST_F(SecondTill, AChargeWhoseStartIsNotAnsweredReadsNoneOfAnotherTillsSale) {
  server.script(wire::C_TOTALIZE, standins::controller::ReplyScript::withhold(1));
  Play play({{[&] { return !sent({wire::C_TOTALIZE}).empty(); },
              [&] {
                ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
                aNumber = server.machine().operation().number;
                ASSERT_TRUE(server.machine().insert(1000, false).ok());
                ASSERT_TRUE(server.waitUntil([&] {
                  return till->machine().eventsQueued() || till->machine().State() == wire::kStateAccepting;
                }));
                server.clearReceived();
                lapse = true;
              }}});
  std::int32_t in = -7, out = -7;
  const bool result = till->Charge(1250, in, out);
  lapse = false;
  EXPECT_TRUE(play.done());
  EXPECT_FALSE(result);
  EXPECT_EQ(in, 0) << "B was told A's money as its charge's";
  EXPECT_EQ(out, 0);
  const std::vector<std::string> into = sent({wire::C_VALUEIN, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION});
  EXPECT_TRUE(into.empty()) << "B sent into A's sale: " << ::testing::PrintToString(into);
  EXPECT_EQ(server.machine().operation().number, aNumber);
  EXPECT_TRUE(accepting()) << "A's sale no longer takes money";
  EXPECT_EQ(server.machine().operation().inserted, 1000) << "A's sale";
}

// A's sale of 20,00 runs with its customer's 10,00 in when B's operator
// opens the change window: B's Enable is refused (37) and the window stays
// open. None of A's customer's money is B's to give change for: the window
// shows nothing put in, B's call is told none, and B's Cancelar neither
// reads, stops nor gives back anything of A's sale.
TEST_F(SecondTill, TheChangeWindowBesideAnotherTillsSaleShowsNoneOfItsMoney) {
  ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
  aNumber = server.machine().operation().number;
  ASSERT_TRUE(server.machine().insert(1000, false).ok());
  ASSERT_TRUE(server.waitUntil([&] {
    return till->machine().State() == wire::kStateAccepting && !till->machine().eventsQueued();
  })) << "B's client never heard A's sale";
  const auto changing = [] { return shownWindow<Cambio>("Cambio"); };
  QString shown;
  std::int32_t entered = -7;
  Play play({{[&] { return changing() != nullptr; },
              [&] {
                shown = changing()->LIntroducido->text();
                entered = changing()->ValorEntrado;
                server.clearReceived();
                clickLater(changing()->cmdCancel);
              }}});
  std::int32_t in = -7, out = -7;
  till->Change(in, out);
  const std::vector<std::string> into = sent({wire::C_VALUEIN, wire::C_TOTALIZE, wire::C_DISABLE});
  EXPECT_TRUE(into.empty()) << "B sent into A's sale: " << ::testing::PrintToString(into);
  EXPECT_TRUE(play.done());
  EXPECT_EQ(entered, 0) << "B's change window took A's money as put in: " << shown.toStdString();
  EXPECT_EQ(in, 0);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(server.machine().operation().number, aNumber);
  EXPECT_TRUE(accepting()) << "A's sale no longer takes money";
  EXPECT_EQ(server.machine().operation().inserted, 1000) << "A's sale";
}

// B's add-change has taken 5,00 when the machine is reset at the till (at
// rest, no end told) while B's link is slow from that rest on, its order
// kept; A's sale of 20,00 begins and takes its customer's 10,00. B's
// operator presses Aceptar before B's client has heard any of it: the keep
// asks the machine for its own charge's money, which the machine no longer
// runs, and closes nothing at A's balance. The window ends once the rest is
// heard, and A's sale goes on.
TEST_F(SecondTill, AKeepOverASlowLinkClosesNothingAtAnotherTillsBalance) {
  const auto adding = [] { return shownWindow<Añadir>("Añadir"); };
  Play play(
      {{[&] { return adding() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }},
       {[&] {
          return adding() && adding()->Afegit == 500 && adding()->cmdAceptar->isEnabled() &&
                 !till->machine().eventsQueued();
        },
        [&] {
          server.holdLinkFrom(0, wire::E_STATECHANGE);
          server.machine().reset();
          ASSERT_TRUE(server.waitUntil([&] { return a.State() == wire::kStateAtRest; }));
          ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
          aNumber = server.machine().operation().number;
          ASSERT_TRUE(server.machine().insert(1000, false).ok());
          ASSERT_TRUE(server.linkHeld());
          server.clearReceived();
          clickLater(adding()->cmdAceptar);
        }},
       {[&] { return !sent({wire::C_VALUEIN}).empty(); }, [&] { server.releaseHeldLink(); }},
       // B's client has heard the rest and A's sale: time runs on.
       {[&] { return adding() && till->machine().State() == wire::kStateAccepting && !till->machine().eventsQueued(); },
        [&] { lapse = true; }}});
  std::int32_t added = -7;
  const bool result = till->AddChange(added);
  lapse = false;
  EXPECT_TRUE(play.done());
  EXPECT_EQ(till->ErrorCode(), 42) << till->ErrorDescription();
  const std::vector<std::string> into =
      sent({wire::C_TOTALIZE, wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION});
  EXPECT_TRUE(into.empty()) << "B sent into A's sale: " << ::testing::PrintToString(into);
  EXPECT_FALSE(result);
  EXPECT_EQ(added, 500);
  EXPECT_EQ(server.machine().operation().number, aNumber);
  EXPECT_TRUE(accepting()) << "A's sale no longer takes money";
  EXPECT_EQ(server.machine().operation().inserted, 1000) << "A's sale";
}

}  // namespace
}  // namespace lumo
