// Every pair of windows that operate the machine, one at till B and one at
// till A. B's operation rests, and its end reaches B late: the end comes 4 s
// behind the rest on every link, or B's link is slow from the end on, its
// order kept, so that B hears A's operation only after its own end. A's
// operation begins meanwhile. B's operator then presses what B's window
// offers; the end of B's operation arrives while A's runs, and B's window
// ends. Nothing B sends names, stops or closes A's operation, A is told its
// own end, and B its own. (A's start while B's operation runs cannot
// happen: the machine refuses it.)
//
// A's side plays what each window begins at the machine: a sale (Cobrar),
// an acceptance (Añadir, and the first half of Cambio), a pay-out (Pagar),
// a pay-out of chosen pieces (PaySpecific, and the second half of Cambio),
// a pay-back (Devolver), an emptying of the change (Vaciados) and a closing
// to levels (CierreCaja). The cash-box window (Caja) begins nothing of its
// own: its closing and emptying are those rows. B's side is each window
// with its operation rested. Once A's operation runs, a start of B's
// (Cambio's pieces after its acceptance) is refused by the machine: those
// rows tell the refusal as B's own end.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "payment/screens/Anadir.h"
#include "payment/screens/Caja.h"
#include "payment/screens/Cambio.h"
#include "payment/screens/CierreCaja.h"
#include "payment/screens/Cobrar.h"
#include "payment/screens/Devolver.h"
#include "payment/screens/Pagar.h"
#include "payment/screens/Vaciados.h"
#include "payment/tests/TwoTills.h"
#include "payment/windows/FondoEspera.h"

namespace lumo {
namespace {

using testing::clickLater;
using testing::Play;
using testing::shownWindow;
using testsupport::Step;

// B's end reaches the links this long (machine time) behind B's rest.
constexpr int kLateMs = 4000;
// A's pieces leave the machine this far apart, so that A's pay-outs and
// emptyings still run when B's end arrives.
constexpr int kAPieceMs = 10000;

Cobrar* charging() { return shownWindow<Cobrar>("Cobrar"); }
Añadir* adding() { return shownWindow<Añadir>("Añadir"); }
Cambio* changing() { return shownWindow<Cambio>("Cambio"); }
Devolver* refunding() { return shownWindow<Devolver>("Devolver"); }
Pagar* paying() { return shownWindow<Pagar>("Pagar"); }
Caja* cashBox() { return shownWindow<Caja>("Caja"); }
FondoEspera* waiting() { return shownWindow<FondoEspera>("FondoEspera"); }

struct Told {
  bool result = false;
  std::int32_t in = -7, out = -7;
};
// B told the counts the machine's cash boxes hold at the call's return.
constexpr std::int32_t kCashBoxCounts = -1;

struct WindowPairs;

// What B's operator presses once A's operation runs.
struct Press {
  const char* name;
  std::function<void(WindowPairs&)> press;  // empty: nothing
};

// B's window: its call, the customer's and operator's part up to the
// operation's rest, what the window offers then, and what B is told.
struct BWindow {
  const char* name;
  std::function<Told(WindowPairs&)> call;
  std::function<std::vector<Step>(WindowPairs&)> toRest;
  std::function<bool()> shown;  // the window whose operation rested
  std::vector<Press> presses;
  bool pressAfterItsEnd;  // the window offers its buttons only after the end (Caja under a wait)
  Told told;
};

// A's operation: how it begins, what it is once begun, and how it ends.
struct AOperation {
  const char* name;
  std::function<void(WindowPairs&)> begin;
  std::uint8_t state;     // the machine's state while it runs
  std::int32_t inserted;  // what its customer put in
  std::function<void(WindowPairs&)> finish;
  std::int32_t toldValue;  // the end's CurrentValue
};

struct Pair {
  std::size_t b, press, a;
  bool heldLink;  // else B's end comes late on every link
};

const std::vector<BWindow>& bWindows();
const std::vector<AOperation>& aOperations();

struct WindowPairs : testing::TwoTills, ::testing::WithParamInterface<Pair> {
  struct AEnd {
    std::int32_t error, value;
    std::uint8_t operation;
  };
  std::optional<AEnd> aEnd;

  void SetUp() override {
    TwoTills::SetUp();
    QObject::connect(&a, &tw::TWarden::Disabled,
                     [this](std::int32_t ErrorCode, const std::string&, std::int32_t CurrentValue, std::int32_t,
                            std::uint8_t, std::uint8_t Operation) {
                       if (Operation == aNumber) aEnd = AEnd{ErrorCode, CurrentValue, Operation};
                     });
  }

  // The stock both tills' operations draw on.
  void stock() {
    for (const std::int32_t coin : {50, 100, 200}) setLevel(coin, 10);
    setLevel(500, 5, false);
  }

  std::int32_t cashBoxValue(bool coins) {
    std::int32_t value = 0;
    for (const auto& d : server.machine().denominations())
      if (d.coin == coins) value += d.value * d.cashBox;
    return value;
  }

  // The operator picks `fives` 5,00 notes in the change window.
  void pickFives(int fives) {
    for (std::uint8_t i = till->model().NumeroMonedes(); i < till->model().NumeroDenominacions(); ++i)
      for (int n = 0; n < fives && till->model().Denoms(i) == 500; ++n) testing::pick(*changing(), i);
  }

  // What B sent that names, stops or closes the operation running at the
  // machine: a stop, a Totalize, a discard, an answer to a question, a
  // reset, a read of "the one running" or of A's by its number.
  std::vector<std::string> sentIntoA() const {
    std::vector<std::string> into;
    const std::string aOwn = std::to_string(aNumber);
    for (const auto& frame : server.received()) {
      const int c = frame.code;
      const bool names = frame.fields.size() > 1 && (frame.fields[1] == "255" || frame.fields[1] == aOwn);
      if (c == wire::C_DISABLE || c == wire::C_TOTALIZE || c == wire::C_DISCARDOPERATION ||
          c == wire::C_DISCARDPAYOPERATION || c == wire::C_ACCEPTPENDING || c == wire::C_REJECTPENDING ||
          c == wire::C_RESET || c == wire::C_VALUEOUT || ((c == wire::C_VALUEIN || c == wire::C_TARGETVALUE) && names))
        into.push_back(frame.body);
    }
    return into;
  }
};

// Runs A's pieces until A's operation ends.
void movePiecesToTheEnd(WindowPairs& t) {
  ASSERT_TRUE(t.server.waitUntil([&] {
    t.pass(1000);
    return t.aEnd.has_value();
  }));
}

// A's operation that moves pieces, begun once its reply came.
std::function<void(WindowPairs&)> startsMoving(std::function<bool(tw::TWarden&)> start) {
  return [start](WindowPairs& t) {
    ASSERT_TRUE(start(t.a)) << t.a.ErrorDescription();
    ASSERT_TRUE(t.server.waitUntil([&] { return t.server.machine().operationOpen(); }));
    t.aNumber = t.server.machine().operation().number;
  };
}

const std::vector<AOperation>& aOperations() {
  static const std::vector<AOperation> operations = {
      {"A's sale",
       [](WindowPairs& t) {
         ASSERT_TRUE(t.a.Totalize(2000, true)) << t.a.ErrorDescription();
         t.aNumber = t.server.machine().operation().number;
         ASSERT_TRUE(t.server.machine().insert(1000, false).ok());
       },
       wire::kStateAccepting, 1000,
       [](WindowPairs& t) {
         ASSERT_TRUE(t.server.machine().insert(1000, false).ok());
         ASSERT_TRUE(t.server.waitUntil([&] { return t.aEnd.has_value(); }));
       },
       2000},
      {"A's acceptance",
       [](WindowPairs& t) {
         ASSERT_TRUE(t.a.Enable()) << t.a.ErrorDescription();
         t.aNumber = t.server.machine().operation().number;
         ASSERT_TRUE(t.server.machine().insert(500, false).ok());
       },
       wire::kStateAccepting, 500,
       [](WindowPairs& t) {
         ASSERT_TRUE(t.a.Totalize(500, true)) << t.a.ErrorDescription();
         ASSERT_TRUE(t.server.waitUntil([&] { return t.aEnd.has_value(); }));
       },
       500},
      {"A's pay-out", startsMoving([](tw::TWarden& a) { return a.Pay(300); }), wire::kStateMoving, 0,
       movePiecesToTheEnd, 300},
      {"A's chosen pieces", startsMoving([](tw::TWarden& a) { return a.PaySpecific("100", "3"); }), wire::kStateMoving,
       0, movePiecesToTheEnd, 300},
      {"A's pay-back",
       [](WindowPairs& t) {
         ASSERT_TRUE(t.a.Enable()) << t.a.ErrorDescription();
         t.aNumber = t.server.machine().operation().number;
         for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.server.machine().insert(100, true).ok());
         ASSERT_TRUE(t.a.Disable(true)) << t.a.ErrorDescription();
       },
       wire::kStateReturning, 300, movePiecesToTheEnd, 300},
      {"A's emptying", startsMoving([](tw::TWarden& a) { return a.EmptyDevice(tw::VX_CashBox(1)); }),
       wire::kStateMoving, 0, movePiecesToTheEnd, 3500},
      {"A's closing to levels", startsMoving([](tw::TWarden& a) { return a.EmptyDeviceSpecific("100", "7"); }),
       wire::kStateMoving, 0, movePiecesToTheEnd, 300},
  };
  return operations;
}

// Presses delivered as the button was held: whether A's states freed it
// is not the question here, what the press sends is.
Press pressed(const char* name, std::function<QAbstractButton*()> button) {
  return {name, [button](WindowPairs&) { emit button()->clicked(); }};
}

Told addChange(WindowPairs& t) {
  Told told;
  told.result = t.till->AddChange(told.in);
  told.out = 0;
  return told;
}

Told cashBoxControl(WindowPairs& t) {
  Told told;
  std::int32_t change = -7;
  told.result = t.till->CashBoxControl(CBC_Normal, told.in, told.out, change);
  return told;
}

// The operator opens a window of the cash-box window's and starts its
// operation there.
template <class W>
std::function<std::vector<Step>(WindowPairs&)> fromTheCashBox(QPushButton* Caja::*open, const char* name,
                                                              QPushButton* W::*start) {
  return [=](WindowPairs&) {
    return std::vector<Step>{
        {[] { return cashBox() && !cashBox()->subWindow(); }, [=] { clickLater(cashBox()->*open); }},
        {[=] { return shownWindow<W>(name) != nullptr; }, [=] { clickLater(shownWindow<W>(name)->*start); }}};
  };
}

const std::vector<BWindow>& bWindows() {
  static const std::vector<BWindow> windows = {
      {"B's charge",
       [](WindowPairs& t) {
         Told told;
         told.result = t.till->Charge(1250, told.in, told.out);
         return told;
       },
       [](WindowPairs& t) {
         return std::vector<Step>{
             {[&] { return charging() && t.accepting(); },
              [&] {
                for (const auto& [value, coin] : {std::pair{1000, false}, std::pair{200, true}, std::pair{50, true}})
                  ASSERT_TRUE(t.server.machine().insert(value, coin).ok());
              }}};
       },
       [] { return charging() != nullptr; },
       {{"nothing", {}},
        pressed("Cancelar", [] { return charging()->Command1; }),
        {"Escape", [](WindowPairs&) { QTest::keyClick(charging(), Qt::Key_Escape); }},
        pressed("Limpiar monedero", [] { return charging()->cmdVaciarMonedas; })},
       false,
       {true, 1250, 0}},
      {"B's add-change kept",
       addChange,
       [](WindowPairs& t) {
         return std::vector<Step>{
             {[&] { return adding() && t.accepting(); },
              [&] { ASSERT_TRUE(t.server.machine().insert(500, false).ok()); }},
             {[] { return adding() && adding()->Afegit == 500 && adding()->cmdAceptar->isEnabled(); },
              [] { adding()->cmdAceptar->click(); }}};
       },
       [] { return adding() != nullptr; },
       {{"nothing", {}},
        pressed("Aceptar", [] { return adding()->cmdAceptar; }),
        pressed("Cancelar", [] { return adding()->cmdCancelar; })},
       false,
       {true, 500, 0}},
      {"B's add-change given back",
       addChange,
       [](WindowPairs& t) {
         return std::vector<Step>{
             {[&] { return adding() && t.accepting(); },
              [&] {
                for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.server.machine().insert(100, true).ok());
              }},
             // The pay-back, a coin a second, under the refund window.
             {[] { return adding() && adding()->Afegit == 300 && adding()->cmdCancelar->isEnabled(); },
              [&] {
                t.server.machine().setPieceInterval(1000);
                clickLater(adding()->cmdCancelar);
              }},
             {[] { return refunding() != nullptr; }, [&] { t.pass(3000); }}};
       },
       [] { return refunding() != nullptr; },
       {{"nothing (the refund window offers no button)", {}}},
       false,
       {false, 0, 0}},
      {"B's change",
       [](WindowPairs& t) {
         Told told;
         told.result = t.till->Change(told.in, told.out);
         return told;
       },
       [](WindowPairs& t) {
         return std::vector<Step>{{[&] { return changing() && t.accepting(); },
                                   [&] { ASSERT_TRUE(t.server.machine().insert(1000, false).ok()); }},
                                  {[] { return changing() && changing()->ValorEntrado == 1000; },
                                   [&] {
                                     t.pickFives(2);
                                     ASSERT_TRUE(changing()->cmdOK->isEnabled());
                                     changing()->cmdOK->click();
                                   }}};
       },
       [] { return changing() != nullptr; },
       {{"nothing", {}},
        pressed("Cancelar", [] { return changing()->cmdCancel; }),
        {"pieces picked again and Aceptar",
         [](WindowPairs& t) {
           t.pickFives(2);
           emit changing()->cmdOK->clicked();
         }},
        pressed("Limpiar monedero", [] { return changing()->cmdVaciarMonedas; })},
       false,
       // Its pieces, asked once the acceptance's end arrives, are refused
       // while A's operation runs.
       {false, 1000, 0}},
      {"B's chosen pieces",
       [](WindowPairs& t) {
         Told told;
         told.in = 0;
         told.result = t.till->PaySpecific(500, told.out);
         return told;
       },
       [](WindowPairs& t) {
         return std::vector<Step>{{[] { return changing() != nullptr; },
                                   [&] {
                                     t.pickFives(1);
                                     ASSERT_TRUE(changing()->cmdOK->isEnabled());
                                     changing()->cmdOK->click();
                                   }}};
       },
       [] { return refunding() != nullptr; },
       {{"nothing (the refund window offers no button)", {}}},
       false,
       {true, 0, 500}},
      {"B's pay-out",
       [](WindowPairs& t) {
         Told told;
         told.in = 0;
         told.result = t.till->Pay(500, told.out);
         return told;
       },
       [](WindowPairs&) { return std::vector<Step>{}; },
       [] { return paying() != nullptr; },
       {{"nothing (the pay-out window offers no button)", {}}},
       false,
       {true, 0, 500}},
      {"B's closing in the cash-box window",
       cashBoxControl,
       fromTheCashBox(&Caja::cmdArquear, "CierreCaja", &CierreCaja::cmdNiveles),
       [] { return waiting() != nullptr; },
       {pressed("Cerrar", [] { return cashBox()->cmdCerrar; })},
       true,
       // What the cash boxes hold once the closing ended: 35,00 in coins and
       // 25,00 in notes, and the pieces A's emptying moved there by then.
       {true, kCashBoxCounts, kCashBoxCounts}},
      {"B's emptying in the cash-box window",
       cashBoxControl,
       fromTheCashBox(&Caja::cmdVaciados, "Vaciados", &Vaciados::cmdMonedas2),
       [] { return waiting() != nullptr; },
       {pressed("Cerrar", [] { return cashBox()->cmdCerrar; })},
       true,
       {true, 0, 0}},
  };
  return windows;
}

std::vector<Pair> everyPair() {
  std::vector<Pair> pairs;
  for (std::size_t b = 0; b < bWindows().size(); ++b)
    for (std::size_t press = 0; press < bWindows()[b].presses.size(); ++press)
      for (std::size_t a = 0; a < aOperations().size(); ++a)
        for (const bool heldLink : {false, true}) pairs.push_back({b, press, a, heldLink});
  return pairs;
}

std::string pairText(const Pair& pair) {
  return std::string(bWindows()[pair.b].name) + ", " + bWindows()[pair.b].presses[pair.press].name + ", " +
         aOperations()[pair.a].name + (pair.heldLink ? ", B's link slow" : "");
}

void PrintTo(const Pair& pair, std::ostream* out) { *out << pairText(pair); }

// "B's charge, Cancelar, A's sale" as BsChargeCancelarAsSale.
std::string pairName(const ::testing::TestParamInfo<Pair>& info) {
  std::string name;
  bool wordStart = true;
  for (const char c : pairText(info.param)) {
    const bool letter = std::isalnum(static_cast<unsigned char>(c)) != 0;
    if (letter) name += wordStart ? char(std::toupper(static_cast<unsigned char>(c))) : c;
    wordStart = !letter && c != '\'';
  }
  return name;
}

TEST_P(WindowPairs, NothingOfBsReachesAsOperationAndEachIsToldItsOwnEnd) {
  const BWindow& b = bWindows()[GetParam().b];
  const Press& press = b.presses[GetParam().press];
  const AOperation& aOp = aOperations()[GetParam().a];
  stock();
  till->model().RefrescaActuals();
  const bool heldLink = GetParam().heldLink;
  if (heldLink)
    server.holdLinkFrom(0, wire::E_DISABLED);
  else
    server.delayEvents(wire::E_DISABLED, kLateMs);
  bool aRan = false;
  // The client's clock runs on once B's end is out, for the window's
  // closing waits; the machine's stays, so A's operation is not moved.
  bool clientTime = false;
  QTimer ticking;
  ticking.setInterval(2);
  QObject::connect(&ticking, &QTimer::timeout, [&] {
    if (clientTime) clock.advance(std::chrono::milliseconds(50));
  });
  ticking.start();
  std::vector<Step> steps = b.toRest(*this);
  steps.push_back({[&] {
                     return b.shown() && atRest() && till->machine().State() == wire::kStateAtRest &&
                            !till->machine().eventsQueued();
                   },
                   [&] {
                     // A's pieces and pay-outs draw on a stock of their own.
                     stock();
                     server.machine().setPieceInterval(kAPieceMs);
                     aOp.begin(*this);
                     aRan = true;
                   }});
  // B's client has heard A's operation begin, or, its link slow, has not
  // heard it at all.
  steps.push_back({[&] {
                     return server.machine().operation().inserted == aOp.inserted &&
                            (heldLink ? server.linkHeld()
                                      : till->machine().State() == aOp.state && !till->machine().eventsQueued());
                   },
                   [&] {
                     server.clearReceived();
                     // The slow link delivers once the press is made; a
                     // command the press sends waits on it for its reply.
                     if (heldLink) QTimer::singleShot(0, [&] { server.releaseHeldLink(); });
                     if (!b.pressAfterItsEnd && press.press) press.press(*this);
                     if (!heldLink) pass(kLateMs);
                     clientTime = true;
                   }});
  if (b.pressAfterItsEnd)
    steps.push_back({[] { return cashBox() && !cashBox()->subWindow() && !waiting(); }, [&] { press.press(*this); }});
  Play play(std::move(steps));
  const Told told = b.call(*this);
  clientTime = false;
  EXPECT_TRUE(play.done()) << "stuck after step " << play.taken();
  ASSERT_TRUE(aRan);
  const std::vector<std::string> into = sentIntoA();
  EXPECT_TRUE(into.empty()) << "B sent into A's operation: " << ::testing::PrintToString(into);
  EXPECT_TRUE(server.machine().operationOpen() && server.machine().operation().number == aNumber)
      << "A's operation ended under B";
  EXPECT_EQ(server.machine().state(), aOp.state) << "A's operation was stopped";
  EXPECT_EQ(server.machine().operation().inserted, aOp.inserted) << "A's customer's money";
  EXPECT_EQ(told.result, b.told.result) << till->ErrorCode() << " " << till->ErrorDescription();
  EXPECT_EQ(told.in, b.told.in == kCashBoxCounts ? cashBoxValue(true) : b.told.in);
  EXPECT_EQ(told.out, b.told.out == kCashBoxCounts ? cashBoxValue(false) : b.told.out);
  EXPECT_TRUE(balancesTold().empty()) << ::testing::PrintToString(boxes);
  aOp.finish(*this);
  ASSERT_TRUE(aEnd.has_value()) << "A was told no end";
  EXPECT_EQ(aEnd->error, 0);
  EXPECT_EQ(aEnd->value, aOp.toldValue);
}

INSTANTIATE_TEST_SUITE_P(EveryPair, WindowPairs, ::testing::ValuesIn(everyPair()), pairName);

struct AQuestionAtTheStateQuestion : testing::TwoTills {};

// B's charge of 12,50 is paid exactly and the machine rests, its end held
// back for an hour; or it has taken 5,00 when the machine is reset at the
// till (at rest, no end told). A's sale of 17,50 takes its customer's 20,00
// and asks A's operator whether to pay the 2,50 in three coins, more than
// the one the machine pays unasked. A's question reaches B before B's
// window asks the machine's state, 20 s after the rest, or B's link is
// slow from that question on, its order kept, and the question reaches B
// right ahead of the state's answer. B's window ends with 42 and what it
// heard, asks B's operator nothing and answers nothing into A's sale,
// which waits for A's operator. (It ends at the first state question or,
// in some runs, at the second, 20 s later.)
TEST_F(AQuestionAtTheStateQuestion, OfAnotherTillsIsNeitherAskedNorAnswered) {
  const struct {
    const char* name;
    bool reset;   // else paid, its end late
    bool during;  // A's question reaches B inside B's state question
  } rows[] = {{"paid, its end late; the question before the state question", false, false},
              {"paid, its end late; the question inside the state question", false, true},
              {"reset at the till; the question before the state question", true, false},
              {"reset at the till; the question inside the state question", true, true}};
  ASSERT_TRUE(server.machine().setProperty(wire::P_MaxCoins, 1).ok());
  int questionsHeard = 0;
  QObject::connect(&till->machine(), &tw::TWarden::MaxCoinsWarning, [&] { ++questionsHeard; });
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const std::int32_t coin : {50, 100}) setLevel(coin, 10);
    server.delayEvents(wire::E_DISABLED, 3600000);
    questionsHeard = 0;
    std::vector<Step> steps = {
        {[&] { return charging() && accepting(); },
         [&] {
           if (row.reset) {
             ASSERT_TRUE(server.machine().insert(500, false).ok());
             return server.machine().reset();
           }
           for (const auto& [value, coin] : {std::pair{1000, false}, std::pair{200, true}, std::pair{50, true}})
             ASSERT_TRUE(server.machine().insert(value, coin).ok());
         }},
        {[&] { return till->machine().State() == wire::kStateAtRest && !till->machine().eventsQueued(); },
         [&] {
           ASSERT_TRUE(a.Totalize(1750, true)) << a.ErrorDescription();
           aNumber = server.machine().operation().number;
           if (row.during) server.holdLinkFrom(0, wire::E_MAXCOINS);
           ASSERT_TRUE(server.machine().insert(2000, false).ok());
           ASSERT_TRUE(!row.during || server.linkHeld()) << "A's sale asked no question";
           server.clearReceived();
           lapse = true;
         }}};
    if (row.during)
      steps.push_back({[&] { return !sent({wire::C_STATE}).empty(); }, [&] { server.releaseHeldLink(); }});
    Play play(std::move(steps));
    std::int32_t in = -7, out = -7;
    const bool result = till->Charge(1250, in, out);
    lapse = false;
    EXPECT_TRUE(play.done());
    EXPECT_EQ(questionsHeard, 1) << "A's question did not reach B's client";
    EXPECT_FALSE(result);
    EXPECT_EQ(till->ErrorCode(), 42) << till->ErrorDescription();
    EXPECT_EQ(in, row.reset ? 500 : 1250);
    EXPECT_TRUE(boxes.empty()) << "B's operator was asked: " << ::testing::PrintToString(boxes);
    const std::vector<std::string> into =
        sent({wire::C_ACCEPTPENDING, wire::C_REJECTPENDING, wire::C_DISABLE, wire::C_TOTALIZE, wire::C_DISCARDOPERATION,
              wire::C_DISCARDPAYOPERATION});
    EXPECT_TRUE(into.empty()) << "B sent into A's sale: " << ::testing::PrintToString(into);
    EXPECT_TRUE(server.machine().operationOpen() && server.machine().operation().number == aNumber);
    // A's operator answers, for the next row.
    ASSERT_TRUE(a.AcceptPending()) << a.ErrorDescription();
    ASSERT_TRUE(server.waitUntil([&] { return atRest() && till->machine().State() == wire::kStateAtRest; }));
    boxes.clear();
  }
}

// B's Totalize of 12,50 is never answered (B cannot tell whether it began
// anything); A's sale of 17,50 begins and asks A's operator whether to pay
// its 2,50 in three coins. The question is A's: B's operator is not asked
// it, and B answers nothing into A's sale. (The stop B owes a charge that
// may have begun, the machine refuses while A's sale waits for its
// answer.) Disabled: a question raised while the start awaits its reply is
// taken as the window's own (the client raises it inside the wait, before
// `began`), so B's operator is asked A's question and the box's answer
// (RejectPending, "32") reaches A's sale, 3 of 3 runs. By the wire's order
// nothing read before the start's reply is its operation's; but
// LinkFaults.ALinkThatEndsRightAfterAReplyTellsTheLostLink answers a
// question read before a pay-out's reply, and the window has nothing yet
// that tells the two apart.
TEST_F(AQuestionAtTheStateQuestion, DISABLED_OfAnotherTillsInsideAnUnansweredStartIsNotOurs) {
  for (const std::int32_t coin : {50, 100}) setLevel(coin, 10);
  ASSERT_TRUE(server.machine().setProperty(wire::P_MaxCoins, 1).ok());
  server.script(wire::C_TOTALIZE, standins::controller::ReplyScript::withhold(1));
  Play play({{[&] { return !sent({wire::C_TOTALIZE}).empty(); },
              [&] {
                ASSERT_TRUE(a.Totalize(1750, true)) << a.ErrorDescription();
                aNumber = server.machine().operation().number;
                ASSERT_TRUE(server.machine().insert(2000, false).ok());
                server.clearReceived();
                lapse = true;
              }}});
  std::int32_t in = -7, out = -7;
  const bool result = till->Charge(1250, in, out);
  lapse = false;
  EXPECT_TRUE(play.done());
  EXPECT_FALSE(result);
  EXPECT_EQ(in, 0);
  EXPECT_TRUE(boxes.empty()) << "B's operator was asked: " << ::testing::PrintToString(boxes);
  const std::vector<std::string> into = sent({wire::C_ACCEPTPENDING, wire::C_REJECTPENDING, wire::C_TOTALIZE,
                                              wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION});
  EXPECT_TRUE(into.empty()) << "B sent into A's sale: " << ::testing::PrintToString(into);
  EXPECT_TRUE(server.machine().operationOpen() && server.machine().operation().number == aNumber);
  // A's operator answers: A's sale pays its change.
  ASSERT_TRUE(a.AcceptPending()) << a.ErrorDescription();
  ASSERT_TRUE(server.waitUntil([&] { return atRest(); }));
  EXPECT_EQ(server.machine().operation().paidOut, 250) << "A's change";
}

}  // namespace
}  // namespace lumo
