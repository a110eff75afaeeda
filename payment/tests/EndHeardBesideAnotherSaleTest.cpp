// Till A (the payment object) ends an operation at the machine, a blind
// closing, a sale or a pay-out, and its link is slow from that end on (the
// order of its frames kept): till B's charge is accepted as the machine
// rests, before A has read its end, so A's client reads the end with B's
// sale already running. The end says what A's operation did; B's sale,
// which A's reads after it meet, must not turn that into a failure. The
// time of the client and of the machine runs only as the test moves it.
#include <gtest/gtest.h>

#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "payment/core/Settle.h"
#include "payment/screens/Vaciados.h"
#include "payment/tests/TillFixture.h"
#include "payment/windows/Errores.h"
#include "payment/windows/OwedEmptying.h"
#include "payment/windows/Parametros.h"

namespace lumo {
namespace {

struct EndHeardBesideAnotherSale : testing::ClockedTill {
  tw::TWarden b;

  void SetUp() override {
    ClockedTill::SetUp();
    server.timeline().setManual(true);
    emptyMachine();
    connect();
    till->model().setTiempoAbort(0);
    startB();
  }

  void startB() {
    ASSERT_TRUE(b.Connect("127.0.0.1", server.hostPort(), server.officePort(), tw::HostMachine, testing::kSeed))
        << b.ErrorDescription();
    ASSERT_TRUE(b.StartUp(0)) << b.ErrorDescription();
  }

  void emptyMachine() {
    for (const auto& d : server.machine().denominations()) {
      setLevel(d.value, 0, d.coin);
      server.machine().find(d.value, d.coin)->cashBox = 0;
    }
  }

  // A's call, with `customer` played meanwhile: A's link (the first
  // accepted) holds what it gets from the operation's end on; once the
  // machine rests, B's charge of 20,00 is accepted, and then A's link lets
  // everything through in order. B's sale stays open.
  bool besideBsSale(std::vector<testing::Step> customer, const std::function<bool()>& call) {
    server.holdLinkFrom(0, wire::E_DISABLED);
    bool accepted = false;
    customer.push_back({[this] { return server.linkHeld() && atRest(); },
                        [this, &accepted] {
                          QTimer::singleShot(0, [this, &accepted] {
                            accepted = b.Totalize(2000, true);
                            server.releaseHeldLink();
                          });
                        }});
    testing::Play play(std::move(customer));
    const bool result = call();
    EXPECT_TRUE(play.done());
    EXPECT_TRUE(accepted) << "B's charge was not accepted while A's end was held: " << b.ErrorCode();
    return result;
  }

  // B's customer walks away.
  void bsSaleEnds() {
    server.releaseHeldLink();
    EXPECT_TRUE(b.Totalize(0, true)) << b.ErrorCode();
    EXPECT_TRUE(server.waitUntil([this] { return atRest() && till->machine().State() == wire::kStateAtRest; }));
  }

  // A's blind closing moving a 20,00 note to the cash box, told beside B's
  // sale, which stays open.
  void closingBesideBsSale() {
    setLevel(2000, 1, false);
    std::vector<std::int32_t> told;
    EXPECT_TRUE(besideBsSale({}, [&] { return blindClosing(told); })) << till->ErrorCode();
    EXPECT_EQ(told, (std::vector<std::int32_t>{0, 2000, 0}));
  }

  // Once B has emptied the cash boxes, a 20,00 note reaches them: A's
  // emptying of the notes tells it.
  void aTellsANoteReachingTheEmptiedCashBox() {
    ASSERT_TRUE(cashBoxesEmpty());
    server.machine().find(2000, false)->cashBox = 1;
    std::int32_t notes = -7;
    EXPECT_TRUE(till->EmptyCashBox(TWD_Notes, notes)) << till->ErrorCode();
    EXPECT_EQ(notes, 2000) << "the note B's emptying left is told to nobody";
  }

  // A has raised the machine's rest: what it does there, it has done.
  bool aHeardTheRest() {
    return server.waitUntil([this] { return till->model().operations.machineState() == wire::kStateAtRest; });
  }

  bool cashBoxesEmpty() {
    for (const auto& d : server.machine().denominations())
      if (d.cashBox != 0) return false;
    return true;
  }

  // A blind closing to the initial levels (none set: all of the change).
  bool blindClosing(std::vector<std::int32_t>& told) {
    std::int32_t coins = -7, notes = -7, change = -7;
    const bool result = till->CashBoxControl(CBC_Blind, coins, notes, change);
    told = {coins, notes, change};
    return result;
  }
};

TEST_F(EndHeardBesideAnotherSale, IsToldAsItsEndSays) {
  struct Row {
    const char* name;
    std::function<void()> levels;
    std::vector<testing::Step> customer;
    // The call, and the amounts it must hand back.
    std::function<bool(std::vector<std::int32_t>& told)> call;
    std::vector<std::int32_t> expected;
  };
  const Row rows[] = {
      {"a blind closing moving 20,00",
       [this] { setLevel(2000, 1, false); },
       {},
       [this](std::vector<std::int32_t>& told) { return blindClosing(told); },
       {0, 2000, 0}},
      {"a sale of 12,50 paid with 20,00",
       [this] {
         setLevel(200, 3);
         setLevel(100, 1);
         setLevel(50, 1);
       },
       {{[this] { return charge() && accepting(); },
         [this] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}},
       [this](std::vector<std::int32_t>& told) {
         std::int32_t in = -7, out = -7;
         const bool result = till->Charge(1250, in, out);
         told = {in, out};
         return result;
       },
       {2000, 750}},
      {"a pay-out of 7,00",
       [this] {
         setLevel(200, 3);
         setLevel(100, 1);
       },
       {},
       [this](std::vector<std::int32_t>& told) {
         std::int32_t out = -7;
         const bool result = till->Pay(700, out);
         told = {out};
         return result;
       },
       {700}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.levels();
    std::vector<std::int32_t> told;
    const bool result = besideBsSale(row.customer, [&] { return row.call(told); });
    EXPECT_TRUE(result) << till->ErrorCode() << " " << till->ErrorDescription();
    EXPECT_EQ(till->ErrorCode(), 0);
    EXPECT_EQ(told, row.expected);
    bsSaleEnds();
    emptyMachine();
  }
}

// The cash boxes a closing told beside B's sale, which the machine could
// not record emptied then, are recorded emptied once it rests, so they are
// not told again: what next tells the notes' cash box tells only the 10,00
// that reached it since, and records it emptied.
TEST_F(EndHeardBesideAnotherSale, AClosingsCashBoxIsToldOnce) {
  const struct {
    const char* name;
    std::function<bool(std::int32_t& notes)> next;
  } rows[] = {
      {"the next closing",
       [this](std::int32_t& notes) {
         std::vector<std::int32_t> told;
         const bool result = blindClosing(told);
         notes = told[1];
         return result;
       }},
      {"an emptying of the notes' cash box",
       [this](std::int32_t& notes) { return till->EmptyCashBox(TWD_Notes, notes); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    closingBesideBsSale();
    bsSaleEnds();
    EXPECT_TRUE(server.waitUntil([this] { return cashBoxesEmpty(); })) << "the owed emptying never came";
    server.machine().find(1000, false)->cashBox = 1;
    std::int32_t notes = -7;
    EXPECT_TRUE(row.next(notes)) << till->ErrorCode();
    EXPECT_EQ(notes, 1000) << "the 20,00 told again";
    EXPECT_TRUE(cashBoxesEmpty());
    emptyMachine();
  }
}

// The emptying owed outlives the payment object: A stops while B's sale
// runs, and A started again empties the cash boxes that hold what it told,
// at once when the machine rests, or once B's sale ends, sending nothing
// into it. B then empties them itself, a 20,00 note reaches them, and A's
// next emptying tells that note.
TEST_F(EndHeardBesideAnotherSale, AClosingsCashBoxIsToldOnceAcrossARestart) {
  for (const bool bsSaleRunsAtTheStart : {false, true}) {
    SCOPED_TRACE(bsSaleRunsAtTheStart ? "A starts beside B's sale" : "A starts at rest");
    closingBesideBsSale();
    till.reset();
    const auto bsCustomerWalksAway = [this] {
      EXPECT_TRUE(b.Totalize(0, true)) << b.ErrorCode();
      EXPECT_TRUE(server.waitUntil([this] { return atRest(); }));
    };
    if (!bsSaleRunsAtTheStart) bsCustomerWalksAway();
    till = std::make_unique<LumoTillwarden>();
    connect();
    till->model().setTiempoAbort(0);
    if (bsSaleRunsAtTheStart) {
      EXPECT_FALSE(cashBoxesEmpty()) << "emptied into B's sale";
      bsCustomerWalksAway();
      EXPECT_TRUE(aHeardTheRest());
    }
    EXPECT_TRUE(server.waitUntil([this] { return cashBoxesEmpty(); })) << "the owed emptying never came";
    ASSERT_TRUE(b.EmptyCashBox(tw::VXCB_All)) << b.ErrorCode();
    aTellsANoteReachingTheEmptiedCashBox();
    EXPECT_TRUE(cashBoxesEmpty());
    emptyMachine();
    // A's link is the first again, the one held from an operation's end on.
    b.Terminate();
    startB();
  }
}

// Till B empties the cash boxes itself, then a 20,00 note reaches them: A's
// next emptying tells that note, whether B emptied them after A's owed
// emptying or before it, while A's link was slow to tell the rest.
TEST_F(EndHeardBesideAnotherSale, ACashBoxAnotherTillEmptiedIsToldAfresh) {
  for (const bool aIsSlow : {false, true}) {
    SCOPED_TRACE(aIsSlow ? "B empties before A hears the rest" : "B empties after A's owed emptying");
    closingBesideBsSale();
    server.clearReceived();
    if (aIsSlow) server.holdLinkFrom(0, wire::E_DISABLED);
    EXPECT_TRUE(b.Totalize(0, true)) << b.ErrorCode();
    EXPECT_TRUE(server.waitUntil([this] { return atRest(); }));
    if (!aIsSlow) {
      EXPECT_TRUE(server.waitUntil([this] { return cashBoxesEmpty(); })) << "the owed emptying never came";
    }
    ASSERT_TRUE(b.EmptyCashBox(tw::VXCB_All)) << b.ErrorCode();
    server.releaseHeldLink();
    // A's owed emptying and B's have reached the machine.
    EXPECT_TRUE(server.waitUntil([this] { return sent({wire::C_EMPTYCASHBOX}).size() == 2; }));
    aTellsANoteReachingTheEmptiedCashBox();
    emptyMachine();
  }
}

// B's sale puts a 20,00 note into the cash box before the machine rests:
// the owed emptying would record it emptied, told to nobody, so it is not
// sent, and A's next emptying tells that note, with the 20,00 its closing
// told again.
TEST_F(EndHeardBesideAnotherSale, APieceAnotherSalePutInTheCashBoxIsNotEmptiedUntold) {
  closingBesideBsSale();
  server.machine().find(2000, false)->maxLevel = 0;  // its notes go to the cash box
  ASSERT_TRUE(server.machine().insert(2000, false).ok());
  EXPECT_TRUE(server.waitUntil([this] { return atRest(); }));
  EXPECT_TRUE(aHeardTheRest());
  std::int32_t notes = -7;
  EXPECT_TRUE(till->EmptyCashBox(TWD_Notes, notes)) << till->ErrorCode();
  EXPECT_EQ(notes, 4000) << "B's note recorded emptied, told to nobody";
  EXPECT_TRUE(cashBoxesEmpty());
}

// A's link is slow to tell the end of B's sale: B's next sale has begun and
// put a 20,00 note in the cash box before A reads the rest that end left,
// frame by frame. The emptying A owes would record that note emptied, told
// to nobody: it is not sent into that sale, and A's next emptying tells the
// note, with the 20,00 its closing told again.
TEST_F(EndHeardBesideAnotherSale, ALateRestSendsNoEmptyingIntoTheSaleBegunBehindIt) {
  closingBesideBsSale();
  server.holdLinkFrom(0, wire::E_STATECHANGE);
  EXPECT_TRUE(b.Totalize(0, true)) << b.ErrorCode();
  EXPECT_TRUE(server.waitUntil([this] { return atRest(); }));
  server.machine().find(2000, false)->maxLevel = 0;  // its notes go to the cash box
  ASSERT_TRUE(b.Totalize(5000, true)) << b.ErrorCode();
  ASSERT_TRUE(server.machine().insert(2000, false).ok());
  ASSERT_EQ(server.machine().find(2000, false)->cashBox, 2);
  server.clearReceived();
  // The rest and the end of B's first sale reach A; A acts on them.
  ASSERT_TRUE(server.releaseHeldLinkThrough(wire::E_DISABLED));
  EXPECT_TRUE(server.waitUntil([this] {
    return !sent({wire::C_STATE, wire::C_EMPTYCASHBOX}).empty();
  })) << "A did not act on the rest";
  bsSaleEnds();
  EXPECT_EQ(server.machine().find(2000, false)->cashBox, 2) << "B's note recorded emptied, told to nobody";
  std::int32_t notes = -7;
  EXPECT_TRUE(till->EmptyCashBox(TWD_Notes, notes)) << till->ErrorCode();
  EXPECT_EQ(notes, 4000) << "B's note told to nobody";
  EXPECT_TRUE(cashBoxesEmpty());
}

// The emptying the closing owes goes out as B's sale ends, after the
// machine's state is asked, and the machine never answers one of them: it
// ignored the question or the emptying, it carried the emptying out and its
// answer was lost, or the link hung. A's next call waits for it no longer
// than its reply wait, and the cash boxes are told once: the 20,00 the
// closing told is not told again. Over the hung link that call fails, and
// the emptying stays owed until a new link carries it out.
TEST_F(EndHeardBesideAnotherSale, AnOwedEmptyingNeverAnsweredHoldsTheNextCallOnlyItsReplyWait) {
  using standins::controller::ReplyScript;
  const struct {
    const char* name;
    int code;  // of the command left unanswered
    ReplyScript script;
    bool hangs;
  } rows[] = {
      {"the machine ignores the question", wire::C_STATE, ReplyScript::withhold(1), false},
      {"the machine ignores the emptying", wire::C_EMPTYCASHBOX, ReplyScript::withhold(1), false},
      {"the emptying's answer is lost", wire::C_EMPTYCASHBOX, ReplyScript::lost(1), false},
      {"the link hangs", wire::C_EMPTYCASHBOX, ReplyScript::withhold(1), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    closingBesideBsSale();
    server.clearReceived();
    server.script(row.code, row.script);
    bsSaleEnds();
    ASSERT_TRUE(server.waitForCommand(row.code)) << "the owed emptying never went out";
    if (row.hangs) server.hangLinks();
    std::int32_t notes = -7;
    const double calledMs = clock.monotonicMs();
    lapse = true;
    const bool told = till->EmptyCashBox(TWD_Notes, notes);
    lapse = false;
    EXPECT_LT(clock.monotonicMs() - calledMs, Settle::kBoundMs) << "the call waited past the bound";
    if (row.hangs) {
      EXPECT_FALSE(told);
      EXPECT_EQ(notes, -7);
      EXPECT_TRUE(till->model().owedEmptying->owed()) << "the emptying owed was forgotten unsent";
      // A new link carries it out before the call's own emptying.
      server.closeLinks();
      EXPECT_TRUE(server.waitUntil([this] { return server.linkCount() == 0; }));
      b.Terminate();
      connect();
      startB();
      EXPECT_TRUE(till->EmptyCashBox(TWD_Notes, notes)) << till->ErrorCode();
    } else {
      EXPECT_TRUE(told) << till->ErrorCode();
    }
    EXPECT_EQ(notes, 0) << "the 20,00 the closing told is told again";
    EXPECT_TRUE(cashBoxesEmpty());
    EXPECT_FALSE(till->model().owedEmptying->owed());
    emptyMachine();
  }
}

// B's sale, beside which A's closing was told, is paid with a 20,00 note
// that goes to the cash box, and the frame telling A of it arrives garbled:
// A cannot know it was no piece reaching a cash box. The rest that follows
// sends no emptying, which would record B's note emptied, told to nobody;
// A's next emptying tells it, with the 20,00 its closing told again.
TEST_F(EndHeardBesideAnotherSale, APieceWhoseFrameWasLostIsNotEmptiedUntold) {
  closingBesideBsSale();
  server.machine().find(2000, false)->maxLevel = 0;  // its notes go to the cash box
  server.replaceEvents(wire::E_VALUETOCASHBOX, "$109|2000|2000|x#");
  bool heardBsEnd = false;
  const QMetaObject::Connection watch = QObject::connect(
      &till->machine(), &tw::_TWarden::Disabled,
      [&](std::int32_t error, const std::string&, std::int32_t, std::int32_t, std::uint8_t, std::uint8_t) {
        if (error == 0) heardBsEnd = true;
      });
  ASSERT_TRUE(server.machine().insert(2000, false).ok());
  ASSERT_EQ(server.machine().find(2000, false)->cashBox, 2);
  ASSERT_TRUE(atRest()) << "B's sale did not end";
  EXPECT_TRUE(server.waitUntil([&] { return heardBsEnd; }));
  QObject::disconnect(watch);
  // What A sent on the rest has reached the machine, and what that brought
  // back has been acted on, once two calls on A's link are answered.
  EXPECT_FALSE(till->UnikeID().empty());
  EXPECT_FALSE(till->UnikeID().empty());
  EXPECT_EQ(server.machine().find(2000, false)->cashBox, 2) << "B's note recorded emptied, told to nobody";
  std::int32_t notes = -7;
  EXPECT_TRUE(till->EmptyCashBox(TWD_Notes, notes)) << till->ErrorCode();
  EXPECT_EQ(notes, 4000) << "B's note told to nobody";
  EXPECT_TRUE(cashBoxesEmpty());
}

// The owed emptying's state question is out, its answer slow on A's link,
// when the operator makes each call of the host: none is refused as busy
// for a question of A's own; each waits for its answer and settles the
// debt, so that the closing's 20,00 is not told again.
TEST_F(EndHeardBesideAnotherSale, ACallWhileTheOwedEmptyingsQuestionIsOutWaitsForIt) {
  const auto closeLater = [](auto window, auto button) -> testing::Step {
    return {[=] { return window(); }, [=] { testing::clickLater(window()->*button); }};
  };
  const struct {
    const char* name;
    std::vector<testing::Step> operatorPart;
    std::function<bool()> call;
  } rows[] = {
      {"Charge",
       {{[this] { return charge() && accepting(); },
         [this] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}},
       [this] {
         std::int32_t in = -7, out = -7;
         return till->Charge(2000, in, out) && in == 2000 && out == 0;
       }},
      {"Pay of nothing",
       {},
       [this] {
         std::int32_t out = -7;
         return till->Pay(0, out) && out == 0;
       }},
      {"GetAmounts",
       {},
       [this] {
         std::string denoms, counts;
         std::int32_t value = -7;
         return till->GetAmounts(denoms, counts, value);
       }},
      {"GetLevels",
       {},
       [this] {
         std::string denoms, levels;
         return till->GetLevels(TWL_CashBox, denoms, levels);
       }},
      {"EmptyCashBox",
       {},
       [this] {
         std::int32_t notes = -7;
         return till->EmptyCashBox(TWD_Notes, notes) && notes == 0;
       }},
      {"a blind CashBoxControl",
       {},
       [this] {
         std::vector<std::int32_t> told;
         return blindClosing(told) && told == std::vector<std::int32_t>{0, 0, 0};
       }},
      {"Configuration",
       {closeLater([] { return testing::shownWindow<Parametros>("Parametros"); }, &Parametros::cmdCancelar)},
       [this] { return till->Configuration(); }},
      {"ErrorManage",
       {closeLater([] { return testing::shownWindow<Errores>("Errores"); }, &Errores::cmdCerrar)},
       [this] {
         bool available = true;
         return till->ErrorManage(3, "Atasco", available);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    closingBesideBsSale();
    server.clearReceived();
    server.script(wire::C_STATE, standins::controller::ReplyScript::delayed(2000, 1));
    bsSaleEnds();
    ASSERT_TRUE(server.waitForCommand(wire::C_STATE)) << "the owed emptying's question never went out";
    testing::Play play(row.operatorPart);
    lapse = true;
    const bool result = row.call();
    lapse = false;
    EXPECT_TRUE(result) << till->ErrorCode() << " " << till->ErrorDescription();
    EXPECT_TRUE(play.done());
    EXPECT_FALSE(till->model().owedEmptying->owed()) << "the emptying owed was left unsettled";
    EXPECT_TRUE(cashBoxesEmpty());
    emptyMachine();
  }
}

// A's closing told a 2,00 coin and a 20,00 note beside B's sale; the
// operator opens the cash-box window while that sale runs, and once it has
// ended records one cash box emptied in "Vaciados" ("Recaudación"): the
// other still holds what the closing told, and A's next emptying of it must
// not tell that again.
TEST_F(EndHeardBesideAnotherSale, OneCashBoxEmptiedInItsWindowLeavesTheOtherOwed) {
  const auto cashBox = [] { return testing::shownWindow<Caja>("Caja"); };
  const auto emptying = [] { return testing::shownWindow<Vaciados>("Vaciados"); };
  const struct {
    const char* name;
    QPushButton* Vaciados::*button;
    TWD_Devices other;
  } rows[] = {
      {"the coins' emptied", &Vaciados::cmdMonedas, TWD_Notes},
      {"the notes' emptied", &Vaciados::cmdBilletes, TWD_Coins},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    setLevel(200, 1);
    setLevel(2000, 1, false);
    std::vector<std::int32_t> told;
    EXPECT_TRUE(besideBsSale({}, [&] { return blindClosing(told); })) << till->ErrorCode();
    EXPECT_EQ(told, (std::vector<std::int32_t>{200, 2000, 0}));
    testing::Play play(
        {{[=] { return cashBox() && !cashBox()->subWindow(); }, [=] { testing::clickLater(cashBox()->cmdVaciados); }},
         {emptying, [this] { QTimer::singleShot(0, [this] { EXPECT_TRUE(b.Totalize(0, true)); }); }},
         {[this] { return atRest() && till->model().operations.machineState() == wire::kStateAtRest; },
          [=] { testing::clickLater(emptying()->*row.button); }},
         {[=] { return cashBox() && !cashBox()->subWindow(); }, [=] { testing::clickLater(cashBox()->cmdCerrar); }}});
    std::int32_t coins = -7, notes = -7, change = -7;
    EXPECT_TRUE(till->CashBoxControl(CBC_Normal, coins, notes, change)) << till->ErrorCode();
    EXPECT_TRUE(play.done());
    std::int32_t value = -7;
    EXPECT_TRUE(till->EmptyCashBox(row.other, value)) << till->ErrorCode();
    EXPECT_EQ(value, 0) << "what the closing told is told again";
    EXPECT_TRUE(cashBoxesEmpty());
    emptyMachine();
  }
}

// In one cash-box window A closes beside B's sale ("Arquear", "Por
// Niveles"), which then ends; a 10,00 note of the change reaches the cash
// box by A's next operation there, another closing or the change emptying
// of the notes followed by one. The window tells the closings' sum: the
// 20,00 the first told once, and the 10,00.
TEST_F(EndHeardBesideAnotherSale, TheCashBoxWindowsNextOperationSettlesTheOwedEmptyingFirst) {
  const auto cashBox = [] { return testing::shownWindow<Caja>("Caja"); };
  const auto closing = [] { return testing::shownWindow<CierreCaja>("CierreCaja"); };
  const auto emptying = [] { return testing::shownWindow<Vaciados>("Vaciados"); };
  const auto arquear = [=]() -> testing::Step {
    return {[=] { return cashBox() && !cashBox()->subWindow() && !closing(); },
            [=] { testing::clickLater(cashBox()->cmdArquear); }};
  };
  const testing::Step porNiveles = {closing, [=] { testing::clickLater(closing()->cmdNiveles); }};
  const struct {
    const char* name;
    std::vector<testing::Step> next;
  } rows[] = {
      {"another closing", {arquear(), porNiveles}},
      {"the change emptying of the notes, then a closing",
       {{[=] { return cashBox() && !cashBox()->subWindow(); }, [=] { testing::clickLater(cashBox()->cmdVaciados); }},
        {emptying, [=] { testing::clickLater(emptying()->cmdBilletes2); }},
        arquear(),
        porNiveles}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    setLevel(2000, 1, false);
    bool accepted = false;
    std::vector<testing::Step> steps = {
        arquear(),
        porNiveles,
        {[this] { return server.linkHeld() && atRest(); },
         [this, &accepted] {
           QTimer::singleShot(0, [this, &accepted] {
             accepted = b.Totalize(2000, true);
             server.releaseHeldLink();
           });
         }},
        {[=] { return cashBox() && !cashBox()->subWindow() && !closing(); },
         [this] { QTimer::singleShot(0, [this] { EXPECT_TRUE(b.Totalize(0, true)); }); }},
        {[this] { return atRest() && till->model().operations.machineState() == wire::kStateAtRest; },
         [this] { setLevel(1000, 1, false); }},
    };
    steps.insert(steps.end(), row.next.begin(), row.next.end());
    steps.push_back({[=] { return cashBox() && !cashBox()->subWindow() && !closing(); },
                     [=] { testing::clickLater(cashBox()->cmdCerrar); }});
    testing::Play play(std::move(steps));
    server.holdLinkFrom(0, wire::E_DISABLED);
    std::int32_t coins = -7, notes = -7, change = -7;
    EXPECT_TRUE(till->CashBoxControl(CBC_Normal, coins, notes, change)) << till->ErrorCode();
    EXPECT_TRUE(play.done());
    EXPECT_TRUE(accepted) << "B's charge was not accepted while A's end was held: " << b.ErrorCode();
    EXPECT_EQ(notes, 3000) << "the first closing's 20,00 told again";
    EXPECT_TRUE(cashBoxesEmpty());
    emptyMachine();
  }
}

}  // namespace
}  // namespace lumo
