// The point of sale after an operation that was given up at the inactivity
// question, stopped by a fault inside its window, or whose start was
// answered late: the call returns once the machine's operation has ended,
// tells what the machine took and paid, and leaves the machine at rest,
// taking nothing more; the next operation starts on its own. A machine that
// ignores every stop holds the call no longer than 30 s of its silence, and
// what it then does with the operation is stopped and settled before the
// next one.
#include <gtest/gtest.h>

#include <QPushButton>

#include <algorithm>
#include <optional>

#include "payment/screens/Anadir.h"
#include "payment/screens/Cambio.h"
#include "payment/screens/Cobrar.h"
#include "payment/screens/Pagar.h"
#include "payment/tests/TillFixture.h"
#include "testsupport/ManualClock.h"
#include "wire/FrameWriter.h"

namespace lumo {
namespace {

using standins::controller::ControllerServer;
using standins::controller::ReplyScript;
using testing::Play;
using testing::shownWindow;

const std::string kCountdownQuestion =
    "Ha pasado el tiempo definido desde el último movimiento. ¿Desea continuar la operación?";

// While it lives, the inactivity question, which comes a second of real
// time after the last movement, is answered Aceptar until `ready` holds:
// a loaded machine may ask it before the customer's or the machine's part
// is played. Its countdown then starts again, and the box is not kept;
// every other box, and the question once `ready` holds, goes to the
// answerer before.
class EarlyQuestionsGoOn {
 public:
  explicit EarlyQuestionsGoOn(std::function<bool()> ready) {
    before_ =
        platform::forms::setAnswerer([this, ready = std::move(ready)](const platform::forms::MessageBoxRequest& box) {
          if (box.prompt == kCountdownQuestion && !ready()) return int(platform::forms::vbYes);
          return before_(box);
        });
  }
  ~EarlyQuestionsGoOn() { platform::forms::setAnswerer(before_); }
  EarlyQuestionsGoOn(const EarlyQuestionsGoOn&) = delete;
  EarlyQuestionsGoOn& operator=(const EarlyQuestionsGoOn&) = delete;

 private:
  platform::forms::Answerer before_;
};

struct StoppedOperations : testing::Till {
  StoppedOperations() : Till(standins::controller::MachineConfig::euro()) {}

  void TearDown() override {
    server.machine().setPieceInterval(0);
    Till::TearDown();
  }

  // Seconds to the inactivity question, read at the connection.
  static void setTiempoAbort(std::uint32_t seconds) {
    ASSERT_EQ(platform::registry::setValue("SOFTWARE\\Tillwarden\\TWLumo", "TempsAbort",
                                           {platform::registry::Type::DWord, {}, seconds, {}}),
              platform::registry::kSuccess);
  }

  // What the calls told (in minus out) is what the change stock moved by,
  // and the machine, at rest, takes no more money.
  void expectTheTillKnowsWhatMoved(std::int64_t stockBefore, std::int64_t told) {
    EXPECT_TRUE(server.waitUntil([&] { return atRest(); })) << "the machine still runs an operation";
    EXPECT_EQ(server.machine().stockValue() - stockBefore, told);
    EXPECT_FALSE(server.machine().insert(1000, false).ok()) << "the machine still takes money";
  }

  // A money window as the tables drive it: whether it is up, what went in,
  // its cancel button and the call that opens it.
  struct MoneyWindow {
    const char* name;
    std::function<bool()> shown;
    std::function<std::int32_t()> inserted;
    std::function<QAbstractButton*()> cancel;
    std::function<bool(std::int32_t& in, std::int32_t& out)> call;
  };
  MoneyWindow drivenCharge() {
    return {"charge", [] { return shownWindow<Cobrar>("Cobrar") != nullptr; },
            [] { return shownWindow<Cobrar>("Cobrar")->Introduit; },
            [] { return shownWindow<Cobrar>("Cobrar")->Command1; },
            [this](std::int32_t& in, std::int32_t& out) { return till->Charge(1250, in, out); }};
  }
  MoneyWindow drivenAddChange() {
    return {"add-change", [] { return shownWindow<Añadir>("Añadir") != nullptr; },
            [] { return shownWindow<Añadir>("Añadir")->Afegit; },
            [] { return shownWindow<Añadir>("Añadir")->cmdCancelar; },
            [this](std::int32_t& in, std::int32_t& out) {
              out = 0;
              return till->AddChange(in);
            }};
  }
  MoneyWindow drivenChange() {
    return {"change", [] { return shownWindow<Cambio>("Cambio") != nullptr; },
            [] { return shownWindow<Cambio>("Cambio")->ValorEntrado; },
            [] { return shownWindow<Cambio>("Cambio")->cmdCancel; },
            [this](std::int32_t& in, std::int32_t& out) { return till->Change(in, out); }};
  }

  // The charge window saw the customer's 20,00, and the 5,00 note of the
  // change waits in the bezel.
  bool paidWithItsChangeNoteInTheBezel() {
    const Cobrar* charge = shownWindow<Cobrar>("Cobrar");
    return charge && charge->Introduit == 2000 && server.machine().noteInBezel();
  }

  // A charge of 12,50 that the customer pays with these notes.
  void chargePaidWith(std::vector<std::int32_t> notes, std::int32_t& in, std::int32_t& out) {
    // Its window up: before it, the machine may still take money for what
    // an earlier charge left.
    Play customer({{[&] { return shownWindow<Cobrar>("Cobrar") && accepting(); },
                    [&, notes] {
                      for (std::int32_t note : notes) ASSERT_TRUE(server.machine().insert(note, false).ok());
                    }}});
    EXPECT_TRUE(till->Charge(1250, in, out)) << till->ErrorDescription();
    EXPECT_TRUE(customer.done());
  }
};

// Answered No while the customer has paid nothing, the charge ends only
// with the machine's end of it, so the next charge, made at once, ends on
// its own.
TEST_F(StoppedOperations, AChargeGivenUpLeavesTheNextChargeItsOwnEnd) {
  setTiempoAbort(1);
  connect();
  const std::int64_t stockBefore = server.machine().stockValue();
  answers = {7};
  std::int32_t in = -7, out = -7;
  EXPECT_FALSE(till->Charge(1250, in, out));
  EXPECT_EQ(till->ErrorCode(), 23);
  EXPECT_EQ(boxes, std::vector<std::string>{kCountdownQuestion});
  EXPECT_EQ(in, 0);
  EXPECT_EQ(out, 0);
  // The window saw its operation end (the machine back at rest) before it
  // returned, and the next window sees only its own end.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "StateChange CurrentState= 1, OldState = 2"), 1);
  lines.clear();
  std::int32_t nextIn = -7, nextOut = -7;
  chargePaidWith({2000}, nextIn, nextOut);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Disabled correcte"), 1);
  EXPECT_EQ(nextIn, 2000);
  EXPECT_EQ(nextOut, 750);
  expectTheTillKnowsWhatMoved(stockBefore, in + nextIn - out - nextOut);
}

// Given up with the customer's 1,00 in (whose report told the charge's
// number), the machine comes to rest at once but reports on, a report of
// that charge every 300 ms for 2,4 s, before its end comes: the window
// waits for as long as the machine speaks of its charge, a quiet second at
// a time, so the call returns with that end seen and leaves none of it to
// the next operation.
TEST_F(StoppedOperations, AGiveUpWaitsWhileTheMachineAtRestStillReports) {
  setTiempoAbort(1);
  connect();
  answers = {7};
  // The stop is answered without reaching the machine; the discard after it
  // ends the operation there without an end, and the machine is at rest.
  server.script(wire::C_DISABLE, ReplyScript::answer("$9|1#", 1));
  Play machine({{[&] { return shownWindow<Cobrar>("Cobrar") && accepting(); },
                 [&] { ASSERT_TRUE(server.machine().insert(100, true).ok()); }},
                {[&] { return !sent({wire::C_DISCARDPAYOPERATION}).empty(); },
                 [&] {
                   const std::string operation = std::to_string(server.machine().operation().number);
                   std::string reports;
                   std::vector<std::size_t> cuts;
                   for (int i = 0; i < 8; ++i) {
                     reports += "$107|100|1250|" + operation + "#";
                     cuts.push_back(reports.size());
                   }
                   server.push(reports + "$100|0||100|1250|1|" + operation + "#",
                               standins::controller::Delivery::split(cuts, 300));
                 }}});
  bool ended = false;
  const auto watch = QObject::connect(&till->machine(), &tw::TWarden::Disabled, [&] { ended = true; });
  std::int32_t in = -7, out = -7;
  EXPECT_FALSE(till->Charge(1250, in, out));
  QObject::disconnect(watch);
  EXPECT_TRUE(machine.done());
  EXPECT_TRUE(ended) << "the call returned before the machine's end";
  EXPECT_EQ(till->ErrorCode(), 23);
  EXPECT_EQ(in, 100);
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(atRest());
}

// The customer paid 20,00; the 5,00 note of the change waits in the bezel
// when the question is answered No. The machine has made the sale: it
// stands, and the stop goes out once.
TEST_F(StoppedOperations, ASalePaidInFullStandsWhenItsChangeWaitsInTheBezel) {
  setTiempoAbort(1);
  connect();
  server.machine().setHoldNotesInBezel(true);
  const std::int64_t stockBefore = server.machine().stockValue();
  answers = {7};
  const EarlyQuestionsGoOn early([&] { return paidWithItsChangeNoteInTheBezel(); });
  // The note is taken once the whole stop has reached the machine.
  Play customer({{[&] { return accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }},
                 {[&] { return !boxes.empty() && !sent({wire::C_DISCARDPAYOPERATION}).empty(); },
                  [&] { ASSERT_TRUE(server.machine().takeNote().ok()); }}});
  std::int32_t in = -7, out = -7;
  EXPECT_TRUE(till->Charge(1250, in, out)) << till->ErrorCode() << " " << till->ErrorDescription();
  EXPECT_TRUE(customer.done());
  server.machine().setHoldNotesInBezel(false);
  EXPECT_EQ(till->ErrorCode(), 0);
  EXPECT_EQ(in, 2000);
  EXPECT_EQ(out, 750);
  EXPECT_EQ(boxes, std::vector<std::string>{kCountdownQuestion});
  EXPECT_EQ(sent({wire::C_DISABLE}), std::vector<std::string>{"9|0"});
  EXPECT_EQ(sent({wire::C_DISCARDOPERATION}), std::vector<std::string>{"52|255"});
  EXPECT_EQ(sent({wire::C_DISCARDPAYOPERATION}), std::vector<std::string>{"68"});
  expectTheTillKnowsWhatMoved(stockBefore, in - out);
}

// A pay-out of 43,80 paced one piece every 3 s, answered No after its first
// piece: the machine, sent nothing, pays on; the call tells all it paid,
// and the next reading of the levels is the machine's.
TEST_F(StoppedOperations, APayOutGivenUpTellsAllTheMachinePaid) {
  setTiempoAbort(1);
  connect();
  server.timeline().setManual(true);
  server.machine().setPieceInterval(3000);
  const std::int64_t stockBefore = server.machine().stockValue();
  answers = {7};
  constexpr int kPieces = 7;  // 20,00 20,00 2,00 1,00 0,50 0,20 0,10
  Play machine({{[&] { return !boxes.empty(); }, [&] { server.timeline().advance(3000 * kPieces); }}});
  std::int32_t out = -7;
  EXPECT_TRUE(till->Pay(4380, out)) << till->ErrorCode() << " " << till->ErrorDescription();
  EXPECT_TRUE(machine.done());
  server.timeline().advance(3000 * kPieces);
  EXPECT_EQ(out, 4380);
  EXPECT_EQ(boxes, std::vector<std::string>{kCountdownQuestion});
  expectTheTillKnowsWhatMoved(stockBefore, -out);
  std::string denoms, counts, levels;
  std::int32_t value = -7;
  ASSERT_TRUE(till->GetAmounts(denoms, counts, value));
  EXPECT_EQ(value, server.machine().stockValue());
  for (const auto& d : server.machine().denominations())
    levels += (levels.empty() ? "" : ",") + std::to_string(d.level);
  EXPECT_EQ(counts, levels);
}

// The machine completes a given-up operation while the point of sale waits
// for an answer of its own (the machine's identifier, asked from a timer of
// its own and answered 1,5 s late): the client reads the end, so the machine
// reads at rest, but raises none of it until that wait is over, more than a
// second after the give-up. The call tells the operation completed.
TEST_F(StoppedOperations, AGivenUpOperationCompletedWhileItsEndWaitsToBeRaised) {
  setTiempoAbort(1);
  connect();
  // Once the window waits for the given-up operation's end: the machine
  // completes it as `complete` says, then the identifier is asked.
  const auto identifierAskedAsItCompletes = [&](std::function<void()> complete) {
    return [this, complete] {
      complete();
      server.script(wire::C_GETUNIKEID, ReplyScript::delayed(1500, 1));
      EXPECT_FALSE(till->UnikeID().empty());
    };
  };
  struct Case {
    const char* name;
    std::function<bool()> giveUpFrom;  // a question before is answered Aceptar
    std::function<std::vector<testing::Step>()> play;
    std::function<bool(std::int32_t& in, std::int32_t& out)> call;
    std::int32_t in, out;
  } cases[] = {
      {"a charge whose change note waits in the bezel", [&] { return paidWithItsChangeNoteInTheBezel(); },
       [&] {
         server.machine().setHoldNotesInBezel(true);
         const auto charge = [] { return shownWindow<Cobrar>("Cobrar"); };
         return std::vector<testing::Step>{
             {[&] { return accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }},
             // Its buttons held: the No's stop went out, and reached the machine.
             {[=, this] {
                return charge() && !charge()->cmdVaciarMonedas->isEnabled() &&
                       !sent({wire::C_DISCARDPAYOPERATION}).empty();
              },
              identifierAskedAsItCompletes([&] { ASSERT_TRUE(server.machine().takeNote().ok()); })}};
       },
       [&](std::int32_t& in, std::int32_t& out) { return till->Charge(1250, in, out); }, 2000, 750},
      {"a pay-out paced one piece every 3 s", [] { return true; },
       [&] {
         server.timeline().setManual(true);
         server.machine().setPieceInterval(3000);
         return std::vector<testing::Step>{{[&] { return !boxes.empty(); }, identifierAskedAsItCompletes([&] {
                                              server.timeline().advance(3000 * 7);
                                              server.timeline().setManual(false);
                                            })}};
       },
       [&](std::int32_t& in, std::int32_t& out) {
         in = 0;
         return till->Pay(4380, out);
       },
       0, 4380},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t stockBefore = server.machine().stockValue();
    boxes.clear();
    server.clearReceived();
    answers = {7};
    const EarlyQuestionsGoOn early(c.giveUpFrom);
    Play play(c.play());
    std::int32_t in = -7, out = -7;
    EXPECT_TRUE(c.call(in, out)) << till->ErrorCode() << " " << till->ErrorDescription();
    EXPECT_TRUE(play.done());
    server.machine().setHoldNotesInBezel(false);
    EXPECT_EQ(till->ErrorCode(), 0);
    EXPECT_EQ(in, c.in);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(boxes, std::vector<std::string>{kCountdownQuestion});
    expectTheTillKnowsWhatMoved(stockBefore, in - out);
  }
}

// A pay-out of 43,80 paced one piece every 3 s, its first piece seen: the
// point of sale asks the machine's identifier, whose reply is held until
// the inactivity question has been answered. The machine pays the rest and
// ends meanwhile, so the No comes while the client holds that end back and
// waits for it to be raised; the end's refresh of the levels then waits
// for the machine, its reply 0,5 s late. The pay-out is over when the No
// could act, also inside that wait: nothing is given up, and the call
// tells the pay-out completed.
TEST_F(StoppedOperations, ANoHeldUntilTheEndIsRaisedGivesNothingUp) {
  setTiempoAbort(1);
  connect();
  server.timeline().setManual(true);
  server.machine().setPieceInterval(3000);
  const std::int64_t stockBefore = server.machine().stockValue();
  const auto payOut = [] { return shownWindow<Pagar>("Pagar"); };
  answers = {7};
  const EarlyQuestionsGoOn early([&] { return !sent({wire::C_GETUNIKEID}).empty() && till->machine().eventsQueued(); });
  // The identifier's reply waits for the manual clock.
  Play pointOfSale({{[&] { return payOut() && payOut()->Pagat == 2000; },
                     [&] {
                       server.timeline().advance(3000 * 7);
                       server.script(wire::C_GETUNIKEID, ReplyScript::delayed(1, 1));
                       EXPECT_FALSE(till->UnikeID().empty());
                     }}});
  Play machine({{[&] { return !boxes.empty(); },
                 [&] {
                   server.script(wire::C_GETCURRENTLEVEL, ReplyScript::delayed(500, 1));
                   server.timeline().advance(1);
                   server.timeline().setManual(false);
                 }}});
  std::int32_t out = -7;
  EXPECT_TRUE(till->Pay(4380, out)) << till->ErrorCode() << " " << till->ErrorDescription();
  EXPECT_TRUE(pointOfSale.done());
  EXPECT_TRUE(machine.done());
  EXPECT_EQ(till->ErrorCode(), 0);
  EXPECT_EQ(out, 4380);
  EXPECT_EQ(boxes, std::vector<std::string>{kCountdownQuestion});
  expectTheTillKnowsWhatMoved(stockBefore, -out);
}

// The charge given up at the question, its 10,00 note refused and waiting
// in the bezel: the machine's end tells the result, and the close waits for
// the customer to take the note. The controller reports that end once more
// meanwhile: the call still tells the give-up, not a sale paid with nothing.
TEST_F(StoppedOperations, AnEndReportedAgainOnceTheResultIsToldChangesNothing) {
  setTiempoAbort(1);
  connect();
  server.machine().setProtectedNotes({1000});
  const std::int64_t stockBefore = server.machine().stockValue();
  std::string end;
  const auto keep = QObject::connect(&server, &ControllerServer::eventPushed, [&](const QString& frame) {
    if (frame.startsWith("$100|")) end = frame.toStdString();
  });
  int ends = 0;
  const auto count = QObject::connect(&till->machine(), &tw::TWarden::Disabled, [&] { ++ends; });
  answers = {7, 7};
  // The question once the note refused waits in the bezel.
  const EarlyQuestionsGoOn early([&] { return !boxes.empty() && server.machine().noteInBezel(); });
  Play play({{[&] { return accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(1000, false).ok()); }},
             {[&] { return ends == 1; }, [&] { ASSERT_TRUE(server.push(end)); }},
             {[&] { return ends == 2; }, [&] { ASSERT_TRUE(server.machine().takeNote().ok()); }}});
  std::int32_t in = -7, out = -7;
  EXPECT_FALSE(till->Charge(1250, in, out));
  EXPECT_TRUE(play.done());
  QObject::disconnect(keep);
  QObject::disconnect(count);
  server.machine().setProtectedNotes({});
  EXPECT_EQ(boxes,
            (std::vector<std::string>{"Se ha introducido un billete de 10€\r\n¿Desea aceptarlo?", kCountdownQuestion}));
  EXPECT_EQ(till->ErrorCode(), 23) << till->ErrorDescription();
  EXPECT_EQ(in, 0);
  EXPECT_EQ(out, 0);
  expectTheTillKnowsWhatMoved(stockBefore, in - out);
}

// The change window's own starts answered after the client's wait, or never:
// the machine's operation is stopped first, and the call tells what moved.
TEST_F(StoppedOperations, TheChangeWindowsStartsAnsweredLate) {
  testsupport::ManualClock clock;
  server.timeline().setManual(true);
  const auto changeWindow = [] { return shownWindow<Cambio>("Cambio"); };
  // The operator picks these pieces (denomination indexes) and accepts.
  const auto picks = [=](std::vector<std::uint8_t> chosen) {
    return [=] {
      Cambio* w = changeWindow();
      for (std::uint8_t i : chosen) testing::pick(*w, i);
      testing::clickLater(w->cmdOK);
    };
  };
  // Once the command of `code` went out, the client's longest wait
  // (Enable's, a minute) runs out.
  const auto waitRunsOut = [&](int code) {
    return testing::Step{[&, code] { return sent({code}).size() == 1; },
                         [&] { clock.advance(std::chrono::seconds(61)); }};
  };
  // A 5,00 note changed for 2,00 2,00 1,00.
  const auto fiveEurosChanged = [&] {
    return std::vector<testing::Step>{
        {[&] { return changeWindow() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }},
        {[&] { return changeWindow() && changeWindow()->ValorEntrado == 500; }, picks({7, 7, 6})}};
  };
  struct Case {
    const char* name;
    int code;
    bool reachesMachine;
    std::int32_t credit;  // PaySpecific's amount; 0 a change
    std::function<std::vector<testing::Step>()> operatorPart;
    std::int32_t in, out;
  } cases[] = {
      {"the chosen pieces answered late", wire::C_PAYSPECIFICEX, true, 1500,
       [&] {
         return std::vector<testing::Step>{{changeWindow, picks({9, 8})}};
       },
       0, 1500},
      {"the chosen pieces never answered", wire::C_PAYSPECIFICEX, false, 1500,
       [&] {
         return std::vector<testing::Step>{{changeWindow, picks({9, 8})}};
       },
       0, 0},
      {"the Enable at load answered late", wire::C_ENABLE, true, 0, [] { return std::vector<testing::Step>{}; }, 0, 0},
      {"the Enable at load never answered", wire::C_ENABLE, false, 0, [] { return std::vector<testing::Step>{}; }, 0,
       0},
      {"the acceptance answered late", wire::C_TOTALIZE, true, 0, fiveEurosChanged, 500, 0},
      {"the acceptance never answered", wire::C_TOTALIZE, false, 0, fiveEurosChanged, 500, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    connect();
    const std::int64_t stockBefore = server.machine().stockValue();
    server.script(c.code, c.reachesMachine ? ReplyScript::delayed(70000, 1) : ReplyScript::withhold(1));
    std::vector<testing::Step> steps = c.operatorPart();
    steps.push_back(waitRunsOut(c.code));
    Play play(std::move(steps));
    std::int32_t in = -7, out = -7;
    const bool result = c.credit > 0 ? till->PaySpecific(c.credit, out) : till->Change(in, out);
    if (c.credit > 0) in = 0;
    EXPECT_FALSE(result);
    EXPECT_TRUE(play.done());
    EXPECT_EQ(till->ErrorCode(), 92) << till->ErrorDescription();
    EXPECT_EQ(in, c.in);
    EXPECT_EQ(out, c.out);
    till->Disconnect();
    // The late answer, if any, comes.
    server.timeline().advance(70000);
    expectTheTillKnowsWhatMoved(stockBefore, c.in - c.out);
    server.machine().discardOperation();  // what a failure here left open
  }
}

// The machine goes to state 7 and back to 2 during a refill or a change, and
// the levels read then come short: the window ends with that error, the
// machine's operation stopped, and the next charge is only its own. By way
// of state 6 the stop reaches a machine that ignores it there, goes back to
// taking money and is stopped again, also when it does so between the stop
// and its discard, which then ends it unless ignored too; a machine that
// ignores every stop ends the call 30 s after it last reported anything,
// with error 35 and the money it took.
TEST_F(StoppedOperations, AShortLevelsReplyAfterAMoveStopsTheOperation) {
  testsupport::ManualClock clock;
  const MoneyWindow windows[] = {drivenAddChange(), drivenChange()};
  const auto stops = [&] { return sent({wire::C_DISABLE}).size(); };
  struct Road {
    const char* name;
    std::vector<int> states;      // after the coin
    std::vector<int> afterAStop;  // once the stop went out
    bool stopsIgnored;            // answered without reaching the machine
    bool beforeTheDiscard;        // afterAStop while the Disable's reply is held: before its discard
    std::size_t stops;
    int error;
  } roads[] = {
      {"7 then 2", {wire::kStateMoving, wire::kStateAccepting}, {}, false, false, 1, 9},
      {"7, 6 then 2", {wire::kStateMoving, wire::kStateStopped}, {wire::kStateAccepting}, false, false, 2, 9},
      {"7, 6 then 2 before the stop's discard",
       {wire::kStateMoving, wire::kStateStopped},
       {wire::kStateAccepting},
       false,
       true,
       1,
       9},
      {"7, 6 then 2, every stop ignored",
       {wire::kStateMoving, wire::kStateStopped},
       {wire::kStateAccepting},
       true,
       false,
       2,
       35},
      {"7, 6 then 2 before the stop's discard, every stop ignored",
       {wire::kStateMoving, wire::kStateStopped},
       {wire::kStateAccepting},
       true,
       true,
       2,
       35},
  };
  for (const auto& road : roads)
    for (const auto& w : windows) {
      SCOPED_TRACE(std::string(w.name) + ", " + road.name);
      connect();
      const std::int64_t stockBefore = server.machine().stockValue();
      if (road.stopsIgnored)
        for (int code : {wire::C_DISABLE, wire::C_DISCARDOPERATION})
          server.script(code, ReplyScript::answer(*wire::successReply(code)));
      std::vector<testing::Step> steps{
          {[&] { return w.shown() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }},
          {[&] { return w.shown() && w.inserted() == 500; },
           [&] {
             reply(wire::C_GETCURRENTLEVEL, "$19|1|7,8#");
             for (int state : road.states) server.machine().setState(state);
           }}};
      // The stop is the Disable and, once it is accepted, the discards: the
      // machine moves on only when the last of them reached it, unless the
      // road puts the move between them, the Disable's reply held meanwhile.
      const auto moveOn = [&] {
        for (int state : road.afterAStop) server.machine().setState(state);
      };
      if (road.beforeTheDiscard) {
        server.timeline().setManual(true);
        server.script(wire::C_DISABLE, ReplyScript::delayed(1000, 1));
        steps.push_back({[&] { return stops() == 1; },
                         [&] {
                           moveOn();
                           server.timeline().advance(1000);
                         }});
      } else if (!road.afterAStop.empty()) {
        steps.push_back({[&] { return sent({wire::C_DISCARDPAYOPERATION}).size() == 1; }, moveOn});
      }
      // Silent for 30 s once stopped again.
      if (road.stopsIgnored)
        steps.push_back({[&] { return stops() == road.stops; }, [&] { clock.advance(std::chrono::seconds(30)); }});
      Play machine(std::move(steps));
      std::int32_t in = -7, out = -7;
      EXPECT_FALSE(w.call(in, out));
      server.timeline().setManual(false);
      EXPECT_TRUE(machine.done());
      EXPECT_EQ(till->ErrorCode(), road.error) << till->ErrorDescription();
      EXPECT_EQ(in, 500);
      EXPECT_EQ(out, 0);
      EXPECT_EQ(stops(), road.stops);
      if (road.stopsIgnored) {
        EXPECT_EQ(till->ErrorDescription(), "Límite de tiempo excedido para la ejecución del comando");
        EXPECT_TRUE(accepting());
        // Someone at the machine ends what the till could not.
        server.clearScripts();
        server.machine().discardOperation();
      }
      EXPECT_TRUE(atRest()) << "the call returned with the machine's operation open";
      std::int32_t chargeIn = -7, chargeOut = -7;
      chargePaidWith({1000, 500}, chargeIn, chargeOut);
      EXPECT_EQ(chargeIn, 1500);
      EXPECT_EQ(chargeOut, 250);
      expectTheTillKnowsWhatMoved(stockBefore, in - out + chargeIn - chargeOut);
    }
}

// The levels read short after a move end the window with that error, and
// the machine refuses the window's own stop while it goes on taking money:
// the settle sends its stop again once the pause after a refused stop is
// over, not at once and not never, and the call tells what the machine
// took.
TEST_F(StoppedOperations, AWindowsStopTheMachineRefusesGoesAgainAfterThePause) {
  using namespace std::chrono_literals;
  constexpr auto kPause = 5s;  // after a refused stop
  testsupport::ManualClock clock;
  const auto stops = [&] { return sent({wire::C_DISABLE}).size(); };
  for (const auto& w : {drivenAddChange(), drivenChange()}) {
    SCOPED_TRACE(w.name);
    connect();
    const std::int64_t stockBefore = server.machine().stockValue();
    server.script(wire::C_DISABLE, ReplyScript::answer("$9|0|37|Dispositivo ocupado#", 1));
    // Every button held: the window took the refusal (the pause counts from
    // it) and settles. Its state changes hold the cancel already while the
    // stop still waits for its reply.
    const auto held = [&] {
      const auto buttons = w.cancel()->window()->findChildren<QPushButton*>();
      return std::none_of(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->isEnabled(); });
    };
    // The settle looks at the clock whenever the machine reports: its
    // warning's box comes up once a stop that look decided has had its reply.
    const std::size_t boxesBefore = boxes.size();
    std::size_t stopsBeforeThePause = 0;
    Play machine(
        {{[&] { return w.shown() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }},
         {[&] { return w.shown() && w.inserted() == 500; },
          [&] {
            reply(wire::C_GETCURRENTLEVEL, "$19|1|7,8#");
            for (int state : {wire::kStateMoving, wire::kStateAccepting}) server.machine().setState(state);
          }},
         {[&] { return stops() == 1 && held(); },
          [&] {
            clock.advance(kPause - 1ms);
            ASSERT_TRUE(server.pushFrame(wire::E_WARNING, {"5", "Aviso"}));
          }},
         {[&] { return boxes.size() > boxesBefore; },
          [&] {
            stopsBeforeThePause = stops();
            clock.advance(1ms);
          }},
         // The quiet second's look sends it.
         {[&] { return stops() == 2; }, {}}});
    std::int32_t in = -7, out = -7;
    EXPECT_FALSE(w.call(in, out));
    EXPECT_TRUE(machine.done());
    EXPECT_EQ(stopsBeforeThePause, 1u) << "the stop went again before the pause ended";
    EXPECT_EQ(stops(), 2u) << "the refused stop never went again";
    EXPECT_EQ(till->ErrorCode(), 9) << till->ErrorDescription();
    EXPECT_EQ(in, 500);
    EXPECT_EQ(out, 0);
    expectTheTillKnowsWhatMoved(stockBefore, in - out);
    server.clearScripts();
    // A row that failed leaves its operation open, and the next call would
    // settle it on a clock nobody moves.
    if (HasFailure()) break;
  }
}

// The inactivity question answered No while the window's start still waits
// for its reply: the give-up waits for that reply, stops what the start
// began, and the call tells what the machine did.
TEST_F(StoppedOperations, AGiveUpWhileTheStartIsUnanswered) {
  setTiempoAbort(1);
  // Each start's reply comes late: after the question, within the client's wait.
  struct Case {
    const char* name;
    int code;  // the start
    ReplyScript reply;
    std::function<bool(std::int32_t& in, std::int32_t& out)> call;
    std::int32_t insertedMeanwhile;  // by the customer while the reply is awaited
    bool result;
    std::int16_t error;
    std::int32_t in, out;
  } cases[] = {
      {"a pay-out", wire::C_PAY, ReplyScript::delayed(7000, 1),
       [&](std::int32_t& in, std::int32_t& out) {
         in = 0;
         return till->Pay(1310, out);
       },
       0, true, 0, 0, 1310},
      {"the refill mode of an add-change", wire::C_SETREFILL, ReplyScript::delayed(3500, 1),
       [&](std::int32_t& in, std::int32_t& out) {
         out = 0;
         return till->AddChange(in);
       },
       0, false, 23, 0, 0},
      {"the enable of an add-change", wire::C_ENABLE, ReplyScript::delayed(7000, 1),
       [&](std::int32_t& in, std::int32_t& out) {
         out = 0;
         return till->AddChange(in);
       },
       500, false, 23, 500, 0},
      // The machine begins to take money only as it answers: a stop sent
      // before would find it at rest, and leave it taking money after.
      {"the enable of an add-change, carried out as it is answered", wire::C_ENABLE, ReplyScript::slow(7000, 1),
       [&](std::int32_t& in, std::int32_t& out) {
         out = 0;
         return till->AddChange(in);
       },
       0, false, 23, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    connect();
    // What the connection left to be raised is raised first: held by the
    // start's wait, it would hold a settle by itself.
    ASSERT_TRUE(server.waitUntil([&] { return !till->machine().eventsQueued(); }));
    boxes.clear();
    answers = {7};
    const std::int64_t stockBefore = server.machine().stockValue();
    server.script(c.code, c.reply);
    Play play({{[&] { return sent({c.code}).size() == 1; },
                [&] {
                  if (c.insertedMeanwhile) {
                    ASSERT_TRUE(server.machine().insert(c.insertedMeanwhile, false).ok());
                  }
                }}});
    std::int32_t in = -7, out = -7;
    EXPECT_EQ(c.call(in, out), c.result) << till->ErrorCode() << " " << till->ErrorDescription();
    EXPECT_TRUE(play.done());
    // As the call returns: what a window leaves open the payment object
    // stops only later, so a stop sent before a slow enable was answered
    // would be seen here only.
    EXPECT_TRUE(atRest()) << "the call returned with the machine's operation open";
    EXPECT_EQ(till->ErrorCode(), c.error) << till->ErrorDescription();
    EXPECT_EQ(in, c.in);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(boxes, std::vector<std::string>{kCountdownQuestion});
    expectTheTillKnowsWhatMoved(stockBefore, in - out);
    server.machine().discardOperation();  // what a failure here left open
  }
}

// The cashier cancels after the customer put 5,00 in, and the reply to the
// cancel fails: lost on the way while the machine gives the money back, or
// never sent by a machine that did nothing. Either way the window ends once
// the machine's operation has ended, and tells what moved.
TEST_F(StoppedOperations, ACancelWhoseReplyFails) {
  testsupport::ManualClock clock;
  const MoneyWindow windows[] = {drivenCharge(), drivenAddChange(), drivenChange()};
  struct Reply {
    const char* name;
    ReplyScript script;
    bool givenBack;
  } replies[] = {
      {"lost while the machine gives it back", ReplyScript::lost(1), true},
      {"never sent by a machine that did nothing", ReplyScript::withhold(1), false},
  };
  for (const auto& w : windows) {
    for (const auto& r : replies) {
      SCOPED_TRACE(std::string(w.name) + ", the reply " + r.name);
      connect();
      const std::int64_t stockBefore = server.machine().stockValue();
      Play play(
          {{[&] { return w.shown() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }},
           {[&] { return w.shown() && w.inserted() == 500 && w.cancel()->isEnabled(); },
            [&] {
              server.script(wire::C_TOTALIZE, r.script);
              testing::clickLater(w.cancel());
            }},
           {[&] { return !sent({wire::C_TOTALIZE}).empty() && sent({wire::C_TOTALIZE}).back() == "42|0|1"; },
            [&] { clock.advance(std::chrono::seconds(16)); }}});
      std::int32_t in = -7, out = -7;
      EXPECT_FALSE(w.call(in, out));
      EXPECT_TRUE(play.done());
      EXPECT_EQ(till->ErrorCode(), 92) << till->ErrorDescription();
      EXPECT_EQ(in - out, r.givenBack ? 0 : 500) << in << " in, " << out << " out";
      expectTheTillKnowsWhatMoved(stockBefore, in - out);
      server.machine().discardOperation();  // what a failure here left open
    }
  }
}

// A charge of 12,50 with 5,00 in, given up while the machine stands
// stopped (state 6) ignoring every stop: the call ends 30 s later with error
// 35 and the 5,00, the machine still holding the charge, the discard of
// OnErrorDiscard ignored with the rest. The payment object owes the machine
// that stop: once the machine reports taking money again it stops it, with
// no call running, and a customer's coin is refused (or, put in before the
// stop could land, stays with what the charge left). The next charge tells
// the operator of that balance as a reconnection does, drops it with
// OnErrorDiscard, and counts only its own money; a machine still stopped by
// then is reset first, one that ignored that stop too is stopped first.
TEST_F(StoppedOperations, WhatAChargeLeftAfterAnIgnoredStopIsNeverCountedAgain) {
  setTiempoAbort(1);
  struct Road {
    const char* name;
    bool backToAccepting;
    bool stopIgnored;         // once back to taking money, until the next charge
    std::int32_t coinAtOnce;  // put in with the machine's report of taking money again
    std::int32_t coinAfter;   // tried once the machine could have been stopped
    const char* balance;      // what the operator is told before the next charge
  } roads[] = {
      {"back to taking money, a coin then", true, false, 0, 200, "Hay un saldo disponible de 5,00 EUR"},
      {"back to taking money with a coin at once", true, false, 200, 0, "Hay un saldo disponible de 7,00 EUR"},
      {"back to taking money, that stop ignored too", true, true, 0, 0, "Hay un saldo disponible de 5,00 EUR"},
      {"still stopped at the next charge", false, false, 0, 0, "Hay un saldo disponible de 5,00 EUR"},
  };
  for (const auto& road : roads)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(road.name) + (discard ? ", OnErrorDiscard" : ""));
      std::optional<testsupport::ManualClock> clock(std::in_place);
      till->setOnErrorDiscard(discard);
      connect();
      boxes.clear();
      const std::int64_t stockBefore = server.machine().stockValue();
      chargeLeftStopped(*clock);
      const std::string leftsDiscard = "52|" + std::to_string(server.machine().operation().number);
      const std::int32_t in = 500, out = 0;
      if (road.backToAccepting) {
        server.clearReceived();
        if (road.stopIgnored)
          for (int code : {wire::C_DISABLE, wire::C_DISCARDOPERATION})
            server.script(code, ReplyScript::answer(*wire::successReply(code)));
        server.machine().setState(wire::kStateAccepting);
        if (road.coinAtOnce) {
          ASSERT_TRUE(server.machine().insert(road.coinAtOnce, true).ok());
        }
        EXPECT_TRUE(server.waitUntil([&] {
          return (road.stopIgnored || atRest()) && !sent({wire::C_DISCARDPAYOPERATION}).empty();
        })) << "nobody stopped the machine";
        EXPECT_EQ(sent({wire::C_DISABLE}), std::vector<std::string>{"9|0"});
        if (road.coinAfter) {
          EXPECT_FALSE(server.machine().insert(road.coinAfter, true).ok()) << "the machine took money with no window";
        }
        server.clearScripts();
      }
      server.clearReceived();
      // The next charge on the system's clock: an owed stop whose reply
      // comes as that charge settles makes it wait the pause between stops,
      // which a clock nobody moves would never end.
      clock.reset();
      std::int32_t nextIn = -7, nextOut = -7;
      lines.clear();
      chargePaidWith({2000}, nextIn, nextOut);
      EXPECT_EQ(std::count(lines.begin(), lines.end(), "Disabled correcte"), 1) << "the charge saw another's end";
      EXPECT_EQ(nextIn, 2000);
      EXPECT_EQ(nextOut, 750);
      EXPECT_EQ(boxes, (std::vector<std::string>{kCountdownQuestion, road.balance}));
      std::vector<std::string> settling;
      if (road.stopIgnored) settling = {"9|0", "52|255", "68"};
      // The settle's discard names the charge left, by its number.
      if (discard) settling.insert(settling.end(), {leftsDiscard, "68"});
      settling.push_back("42|1250|1");
      EXPECT_EQ(sent({wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION, wire::C_TOTALIZE}),
                settling);
      // The point of sale was told 5,00 and the sale; the operator, besides,
      // of the coin that went in before the stop.
      expectTheTillKnowsWhatMoved(stockBefore + road.coinAtOnce, in - out + nextIn - nextOut);
    }
}

// Añadir's keep (Totalize at the amount put in) whose reply is lost while
// the machine closes the operation, or never sent by a machine that did
// nothing: the window stops the operation and waits for its end as a cancel
// does, the call tells the 2,00 added, and the next charge is only its own.
TEST_F(StoppedOperations, AnAddChangeKeptWithoutAReplyLeavesTheNextChargeItsOwn) {
  testsupport::ManualClock clock;
  const MoneyWindow w = drivenAddChange();
  const auto keep = [] { return shownWindow<Añadir>("Añadir")->cmdAceptar; };
  struct Reply {
    const char* name;
    ReplyScript script;
  } replies[] = {
      {"lost while the machine keeps it", ReplyScript::lost(1)},
      {"never sent by a machine that did nothing", ReplyScript::withhold(1)},
  };
  for (const auto& r : replies) {
    SCOPED_TRACE(std::string("the reply ") + r.name);
    connect();
    const std::int64_t stockBefore = server.machine().stockValue();
    int ends = 0;
    const auto count = QObject::connect(&till->machine(), &tw::TWarden::Disabled, [&] { ++ends; });
    Play play(
        {{[&] { return w.shown() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(200, true).ok()); }},
         {[&] { return w.shown() && w.inserted() == 200 && keep()->isEnabled(); },
          [&] {
            server.script(wire::C_TOTALIZE, r.script);
            testing::clickLater(keep());
          }},
         {[&] { return !sent({wire::C_TOTALIZE}).empty() && sent({wire::C_TOTALIZE}).back() == "42|200|1"; },
          [&] { clock.advance(std::chrono::seconds(16)); }}});
    std::int32_t in = -7, out = -7;
    EXPECT_FALSE(w.call(in, out));
    EXPECT_TRUE(play.done());
    EXPECT_EQ(till->ErrorCode(), 92) << till->ErrorDescription();
    EXPECT_EQ(in, 200);
    EXPECT_EQ(ends, 1) << "the call returned before the machine's end of the operation";
    QObject::disconnect(count);
    EXPECT_TRUE(atRest()) << "the call returned with the machine taking money";
    std::int32_t nextIn = -7, nextOut = -7;
    chargePaidWith({2000}, nextIn, nextOut);
    EXPECT_EQ(nextIn, 2000);
    EXPECT_EQ(nextOut, 750);
    expectTheTillKnowsWhatMoved(stockBefore, in - out + nextIn - nextOut);
  }
}

// The cashier cancels after the customer put 5,00 in, and while the
// cancel's reply is awaited, never to come, something else ends the window:
// the link closes (90), or the inactivity question comes up and is answered
// No (23), which stops the operation. When the wait runs out, what ended the
// window is what the call tells, and the operation is not stopped again.
TEST_F(StoppedOperations, ACancelAwaitingItsReplyKeepsWhatEndedTheWindowMeanwhile) {
  testsupport::ManualClock clock;
  const MoneyWindow windows[] = {drivenCharge(), drivenAddChange()};
  struct Meanwhile {
    const char* name;
    std::uint32_t tiempoAbort;
    ReplyScript cancelReply;
    // Once the window has ended, the cancel's wait runs out; empty when
    // the close ends that wait.
    std::function<bool()> ended;
    std::int16_t error;
    std::vector<std::string> stops;
  } roads[] = {
      {"the link closes", 0, ReplyScript::close(300, 1), {}, 90, {}},
      {"the countdown's No stops it",
       2,
       ReplyScript::withhold(1),
       [&] { return !boxes.empty() && !sent({wire::C_DISCARDPAYOPERATION}).empty(); },
       23,
       {"9|0"}},
  };
  for (const auto& w : windows)
    for (const auto& road : roads) {
      SCOPED_TRACE(std::string(w.name) + ", " + road.name);
      setTiempoAbort(road.tiempoAbort);
      connect();
      boxes.clear();
      // The countdown runs on the window's own timer: a question that comes
      // before the cancel was pressed (a loaded machine) is answered Yes and
      // asked again; only one asked while the cancel's reply is awaited
      // gets the No.
      answers.clear();
      // The window sees the 5,00 at its first event; the press waits for the
      // rest of them too, since none is raised while the cancel's reply is
      // awaited and a No that finds one queued waits for it.
      const std::int64_t stockBefore = server.machine().stockValue();
      std::vector<testing::Step> steps{
          {[&] { return w.shown() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }},
          {[&] {
             return w.shown() && w.inserted() == 500 && w.cancel()->isEnabled() && !till->machine().eventsQueued();
           },
           [&] {
             server.script(wire::C_TOTALIZE, road.cancelReply);
             answers = {7};
             testing::clickLater(w.cancel());
           }}};
      if (road.ended) steps.push_back({road.ended, [&] { clock.advance(std::chrono::seconds(16)); }});
      Play play(std::move(steps));
      std::int32_t in = -7, out = -7;
      EXPECT_FALSE(w.call(in, out));
      EXPECT_TRUE(play.done());
      EXPECT_EQ(till->ErrorCode(), road.error) << till->ErrorDescription();
      EXPECT_EQ(in, 500);
      EXPECT_EQ(out, 0);
      EXPECT_EQ(sent({wire::C_DISABLE}), road.stops);
      if (road.error != 90) expectTheTillKnowsWhatMoved(stockBefore, in - out);
      server.machine().discardOperation();  // what a failure here left open
    }
}

// What a charge left (5,00, given up while the machine stood stopped and
// ignored every stop) is settled by whichever call comes next, a reading of
// the levels too. The machine took a 2,00 coin between the calls, before
// the owed stop landed. The operator's box about that balance waits for a
// person, and the host's timers run meanwhile: a charge one of them makes
// then is refused as the object is busy, and the levels told afterwards
// are the machine's, that coin among them.
TEST_F(StoppedOperations, WhatAChargeLeftIsSettledByAReadingOfTheLevelsToo) {
  testsupport::ManualClock clock;
  setTiempoAbort(1);
  connect();
  chargeLeftStopped(clock);
  server.clearReceived();
  server.machine().setState(wire::kStateAccepting);
  ASSERT_TRUE(server.machine().insert(200, true).ok());
  ASSERT_TRUE(server.waitUntil([&] { return atRest() && !sent({wire::C_DISCARDPAYOPERATION}).empty(); }))
      << "nobody stopped the machine";
  server.clearReceived();
  lines.clear();
  // The host's timer, once, while the balance box is up.
  bool nestedResult = true;
  int nestedCalls = 0;
  const auto fixtureAnswerer = platform::forms::setAnswerer({});
  platform::forms::setAnswerer([&](const platform::forms::MessageBoxRequest& box) {
    if (nestedCalls++ == 0) {
      std::int32_t nestedIn = -7, nestedOut = -7;
      nestedResult = till->Charge(1250, nestedIn, nestedOut);
    }
    return fixtureAnswerer(box);
  });
  // Ends a charge window that the host's call should never have opened.
  Play stray({{[] { return shownWindow<Cobrar>("Cobrar") != nullptr; }, testsupport::hideEveryWindow}});
  std::string denoms, counts;
  std::int32_t value = -7;
  EXPECT_TRUE(till->GetAmounts(denoms, counts, value)) << till->ErrorDescription();
  platform::forms::setAnswerer(fixtureAnswerer);
  EXPECT_EQ(boxes, (std::vector<std::string>{kCountdownQuestion, "Hay un saldo disponible de 7,00 EUR"}));
  EXPECT_FALSE(nestedResult);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Charge Fi 2"), 1) << "the host's charge was not refused as busy";
  EXPECT_TRUE(sent({wire::C_TOTALIZE}).empty()) << "the host's charge reached the machine";
  EXPECT_EQ(value, server.machine().stockValue());
  std::string levels;
  for (const auto& d : server.machine().denominations())
    levels += (levels.empty() ? "" : ",") + std::to_string(d.level);
  EXPECT_EQ(counts, levels);
}

}  // namespace
}  // namespace lumo
