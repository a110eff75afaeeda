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

#include "payment/tests/TillFixture.h"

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

// The cash box a closing told beside B's sale, which the machine could not
// record emptied then, is not told again: what next tells the notes' cash
// box, with the machine free, tells only the 10,00 that reached it since,
// and records it emptied.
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
    setLevel(2000, 1, false);
    std::vector<std::int32_t> told;
    EXPECT_TRUE(besideBsSale({}, [&] { return blindClosing(told); })) << till->ErrorCode();
    EXPECT_EQ(told, (std::vector<std::int32_t>{0, 2000, 0}));
    bsSaleEnds();
    server.machine().find(1000, false)->cashBox = 1;
    std::int32_t notes = -7;
    EXPECT_TRUE(row.next(notes)) << till->ErrorCode();
    EXPECT_EQ(notes, 1000) << "the 20,00 told again";
    for (const auto& d : server.machine().denominations()) EXPECT_EQ(d.cashBox, 0) << d.value;
    emptyMachine();
  }
}

// The counts kept out outlive the payment object: a till restarted after
// such a closing tells only what reached the cash box since.
TEST_F(EndHeardBesideAnotherSale, AClosingsCashBoxIsToldOnceAcrossARestart) {
  setLevel(2000, 1, false);
  std::vector<std::int32_t> told;
  EXPECT_TRUE(besideBsSale({}, [&] { return blindClosing(told); })) << till->ErrorCode();
  EXPECT_EQ(told, (std::vector<std::int32_t>{0, 2000, 0}));
  bsSaleEnds();
  till.reset();
  till = std::make_unique<LumoTillwarden>();
  connect();
  till->model().setTiempoAbort(0);
  server.machine().find(1000, false)->cashBox = 1;
  EXPECT_TRUE(blindClosing(told)) << till->ErrorCode();
  EXPECT_EQ(told[1], 1000) << "the 20,00 told again";
  for (const auto& d : server.machine().denominations()) EXPECT_EQ(d.cashBox, 0) << d.value;
}

// Till B empties the cash boxes itself, then a 20,00 note reaches them: A's
// next emptying tells that note, though A kept a 20,00 of its closing out.
// Disabled while it fails (0 told): the machine tells A nothing of another
// till's emptying, so A cannot yet tell the note from the one it kept out.
TEST_F(EndHeardBesideAnotherSale, DISABLED_ACashBoxAnotherTillEmptiedIsToldAfresh) {
  setLevel(2000, 1, false);
  std::vector<std::int32_t> told;
  EXPECT_TRUE(besideBsSale({}, [&] { return blindClosing(told); })) << till->ErrorCode();
  EXPECT_EQ(told, (std::vector<std::int32_t>{0, 2000, 0}));
  bsSaleEnds();
  ASSERT_TRUE(b.EmptyCashBox(tw::VXCB_All)) << b.ErrorCode();
  for (const auto& d : server.machine().denominations()) ASSERT_EQ(d.cashBox, 0) << d.value;
  server.machine().find(2000, false)->cashBox = 1;
  std::int32_t notes = -7;
  EXPECT_TRUE(till->EmptyCashBox(TWD_Notes, notes)) << till->ErrorCode();
  EXPECT_EQ(notes, 2000) << "the note B's emptying left is told to nobody";
}

}  // namespace
}  // namespace lumo
