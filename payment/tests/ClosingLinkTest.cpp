// The blind closing and the emptying of the change stock against a link
// that goes silent once the machine has taken the command (a cable pulled
// further along, a controller that hangs): the wait for the emptying's end
// asks the machine for its state as the operation windows do, and no
// answer is the lost link, told within a minute of the last word heard;
// the cash-box window ends on it as on the machine's error. A link reset
// under the emptying (a controller that restarts), the state question's
// wait included, is told at once the same way. The next call connects
// again and reports the whole cash box. A machine that keeps reporting is
// waited for as long as its emptying takes. The test's clock runs only as
// the test moves it.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "payment/screens/Vaciados.h"
#include "payment/tests/TillFixture.h"
#include "payment/windows/QuietLink.h"
#include "testsupport/ManualClock.h"

namespace lumo {
namespace {

using standins::controller::ControllerServer;
using std::chrono::milliseconds;
using testing::clickLater;
using testing::Play;
using testing::shownWindow;
using testing::Step;

enum class Link {
  SilentAfterTheReply,       // nothing more after the machine took the command and started moving
  SilentAfterTheFirstPiece,  // nothing more once the first piece reached the cash box
  KeepsReporting,            // a piece every so often, for longer than the quiet bound and than 530 s
  QuietThenAnswers,          // quiet past the bound, then it answers the state question and goes on
  EndsWhileAsked,            // quiet past the bound, its end comes while the state question waits
  ResetAfterTheReply,        // reset (RST) once the client has read that the machine started moving
  ResetAfterTheFirstPiece,   // reset once the client has read the first piece
  ResetWhileAsked,           // quiet past the bound, reset while the state question waits
};

bool silent(Link link) { return link == Link::SilentAfterTheReply || link == Link::SilentAfterTheFirstPiece; }
bool reset(Link link) {
  return link == Link::ResetAfterTheReply || link == Link::ResetAfterTheFirstPiece || link == Link::ResetWhileAsked;
}
// The link is lost under the emptying, and the loss is what the call tells.
bool lost(Link link) { return silent(link) || reset(link); }

struct ClosingLink : testing::Till {
  testsupport::ManualClock clock;

  // What the row under way saw.
  bool hung = false;
  int piecesSeen = 0;
  std::uint8_t stateSeen = 0;
  double lastHeardMs = 0;              // the client's clock when it had read the last word before the quiet
  std::size_t framesBefore = 0;        // the frames the machine had received then
  bool pieceAfterTheQuestion = false;  // the next piece waits for the machine's answer to the state question
  std::vector<QMetaObject::Connection> watching;

  void SetUp() override {
    Till::SetUp();
    server.timeline().setManual(true);
  }
  void TearDown() override {
    unwatch();
    server.machine().setPieceInterval(0);
    Till::TearDown();
  }

  std::int64_t cashBoxValue(bool coins) {
    std::int64_t value = 0;
    for (const auto& d : server.machine().denominations())
      if (d.coin == coins) value += std::int64_t(d.value) * d.cashBox;
    return value;
  }

  // The link goes dead where `link` says (the machine going on), and the
  // pieces the client reads are counted. With `gapsMs` each next piece
  // comes that long after the last on the client's clock, the gaps taken
  // in turn, and one piece interval later on the machine's; after a gap
  // past the quiet bound the machine answers the state question first.
  void watch(Link link, std::vector<int> gapsMs = {}) {
    hung = false;
    piecesSeen = 0;
    stateSeen = 0;
    lastHeardMs = 0;
    framesBefore = 0;
    watching.push_back(QObject::connect(&server, &ControllerServer::eventPushed, [this, link](const QString& frame) {
      if (hung) return;
      if ((link == Link::SilentAfterTheReply && frame == "$106|7#") ||
          (link == Link::SilentAfterTheFirstPiece && frame.startsWith("$109|"))) {
        server.hangLinks();
        hung = true;
      }
    }));
    watching.push_back(QObject::connect(
        &till->machine(), qOverload<std::int32_t, std::int32_t, std::uint8_t>(&tw::TWarden::ValueToCashBox),
        [this, gapsMs](std::int32_t, std::int32_t, std::uint8_t) {
          ++piecesSeen;
          if (gapsMs.empty()) return;
          const int gap = gapsMs[std::size_t(piecesSeen - 1) % gapsMs.size()];
          QTimer::singleShot(0, [this, gap] {
            clock.advance(milliseconds(gap));
            if (gap < kQuietLinkMs) return nextPiece();
            framesBefore = server.received().size();
            pieceAfterTheQuestion = true;
          });
        }));
    watching.push_back(QObject::connect(&server, &ControllerServer::frameReceived, [this] {
      if (!pieceAfterTheQuestion || !asked()) return;
      pieceAfterTheQuestion = false;
      // Behind the machine's answer.
      QTimer::singleShot(0, [this] { nextPiece(); });
    }));
    watching.push_back(QObject::connect(&till->machine(), &tw::TWarden::StateChange,
                                        [this](std::uint8_t state, std::uint8_t) { stateSeen = state; }));
  }
  void unwatch() {
    for (const auto& connection : watching) QObject::disconnect(connection);
    watching.clear();
    pieceAfterTheQuestion = false;
  }
  void nextPiece() { server.timeline().advance(server.machine().pieceInterval()); }

  // The machine got the state question since the quiet began.
  bool asked() const {
    const auto& frames = server.received();
    return std::any_of(frames.begin() + std::ptrdiff_t(framesBefore), frames.end(),
                       [](const auto& frame) { return frame.code == wire::C_STATE; });
  }
  // The client has read the last word the machine sent; the link then
  // stays quiet for the bound.
  void quietFromHere() {
    lastHeardMs = clock.monotonicMs();
    framesBefore = server.received().size();
    clock.advance(milliseconds(20000));
  }

  // The client has read the last word the machine sent, and the link is
  // reset at once.
  void resetHere() {
    lastHeardMs = clock.monotonicMs();
    framesBefore = server.received().size();
    server.resetLinks();
  }

  // What the link does while the call waits for the emptying's end.
  std::vector<Step> linkSteps(Link link) {
    switch (link) {
      case Link::SilentAfterTheReply:
        return {{[this] { return hung && stateSeen == wire::kStateMoving; }, [this] { quietFromHere(); }},
                {[this] { return asked(); }, [this] { clock.advance(milliseconds(5001)); }}};
      case Link::SilentAfterTheFirstPiece:
        return {{[this] { return hung && piecesSeen == 1; }, [this] { quietFromHere(); }},
                {[this] { return asked(); }, [this] { clock.advance(milliseconds(5001)); }}};
      case Link::KeepsReporting:
        return {};
      case Link::ResetAfterTheReply:
        return {{[this] { return stateSeen == wire::kStateMoving; }, [this] { resetHere(); }}};
      case Link::ResetAfterTheFirstPiece:
        return {{[this] { return piecesSeen == 1; }, [this] { resetHere(); }}};
      case Link::ResetWhileAsked:
        return {{[this] { return piecesSeen == 1; }, [this] { quietFromHere(); }},
                {[this] { return asked(); }, [this] { server.resetLinks(); }}};
      case Link::QuietThenAnswers:
        return {{[this] { return piecesSeen == 1; }, [this] { quietFromHere(); }},
                {[this] { return asked(); }, [this] { server.timeline().advance(1500 * 60); }}};
      case Link::EndsWhileAsked:
        return {
            {[this] { return piecesSeen == 1; },
             [this] {
               server.script(wire::C_STATE, standins::controller::ReplyScript::delayed(200000, 1));
               quietFromHere();
             }},
            {[this] { return asked(); }, [this] { server.timeline().advance(1500 * 60); }},
            // The rest and the end were read while the question waits;
            // the host calls meanwhile and is refused as busy.
            {[this] { return till->machine().State() == wire::kStateAtRest && till->machine().eventsQueued(); },
             [this] {
               std::int32_t in = 0, out = 0;
               EXPECT_FALSE(till->Charge(500, in, out));
               EXPECT_EQ(traces(), (std::vector<std::string>{"CashBoxControl Inici", "Charge Inici", "Charge Fi 2"}));
               server.timeline().advance(200000);
             }}};
    }
    return {};
  }

  // Should the call not end, the play gives up and closes the dead link,
  // so that no wait on it holds the test.
  static void giveUp(ControllerServer& server) {
    testsupport::hideEveryWindow();
    server.closeLinks();
  }
};

TEST_F(ClosingLink, ASilentLinkEndsTheBlindClosingAndTheNextOneConnects) {
  struct Case {
    const char* name;
    CBC_Modes mode;
    std::int32_t keep;  // RemainingChange given to CBC_Blind_By_Value
    Link link;
    int paceMs;  // between the pieces the machine moves
    bool result;
    int error;
    bool asked;  // the machine got the state question
  } cases[] = {
      {"to the initial levels, silent after the reply", CBC_Blind, 0, Link::SilentAfterTheReply, 0, false, 90, true},
      {"to the initial levels, silent after the first piece", CBC_Blind, 0, Link::SilentAfterTheFirstPiece, 0, false,
       90, true},
      {"keeping 80,00, silent after the reply", CBC_Blind_By_Value, 8000, Link::SilentAfterTheReply, 0, false, 90,
       true},
      {"keeping 80,00, silent after the first piece", CBC_Blind_By_Value, 8000, Link::SilentAfterTheFirstPiece, 0,
       false, 90, true},
      {"to the initial levels, a piece every 15 s", CBC_Blind, 0, Link::KeepsReporting, 15000, true, 0, false},
      {"keeping 80,00, quiet 20 s, then answering", CBC_Blind_By_Value, 8000, Link::QuietThenAnswers, 1500, true, 0,
       true},
      {"to the initial levels, quiet 20 s, its end while asked", CBC_Blind, 0, Link::EndsWhileAsked, 1500, true, 0,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setLevel(5, 40);
    setLevel(1000, 9, false);
    for (auto value : {1, 2, 5}) server.machine().find(value, true)->cashBox = 0;
    server.machine().find(1000, false)->cashBox = 3;  // taken in before the closing
    server.machine().setPieceInterval(c.paceMs);
    connect();
    const std::int64_t stockBefore = server.machine().stockValue();

    watch(c.link, c.link == Link::KeepsReporting ? std::vector<int>{15000} : std::vector<int>{});
    // A piece every 15 s takes about a client event tick each in real time.
    Play play(
        linkSteps(c.link), [&] { giveUp(server); }, c.link == Link::KeepsReporting ? 60000 : 20000);
    std::int32_t coins = -7, notes = -7, change = c.keep;
    const bool result = till->CashBoxControl(c.mode, coins, notes, change);
    const double returnedMs = clock.monotonicMs();
    EXPECT_TRUE(play.done());
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(till->ErrorCode(), c.error) << till->ErrorDescription();
    EXPECT_EQ(asked(), c.asked);
    if (hung) {
      EXPECT_EQ(till->ErrorDescription(), "Error de comunicación con Tillwarden (HLSV)");
      EXPECT_LE(returnedMs - lastHeardMs, 60000) << "the call returned long after the last word heard";
      EXPECT_EQ(coins, -7);
      EXPECT_EQ(notes, -7);
      EXPECT_EQ(change, c.keep);
    } else {
      // What was in the cash boxes and what the closing moved there.
      EXPECT_EQ(coins, (40 - server.machine().find(5, true)->level) * 5);
      EXPECT_EQ(notes, 3000 + (9 - server.machine().find(1000, false)->level) * 1000);
      EXPECT_EQ(change, server.machine().stockValue());
      EXPECT_LT(server.machine().stockValue(), stockBefore);
    }
    unwatch();

    // The same closing again: it connects (on a link found lost) and
    // reports the whole cash box, which it records as emptied.
    server.timeline().advance(15000 * 60);
    const std::int64_t coinsInTheBox = cashBoxValue(true), notesInTheBox = cashBoxValue(false);
    traces();
    std::int32_t againCoins = -7, againNotes = -7, againChange = c.keep;
    EXPECT_TRUE(till->CashBoxControl(c.mode, againCoins, againNotes, againChange)) << till->ErrorDescription();
    EXPECT_EQ(till->ErrorCode(), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Connect Inici"), hung ? 1 : 0);
    EXPECT_EQ(againCoins, coinsInTheBox);
    EXPECT_EQ(againNotes, notesInTheBox);
    EXPECT_EQ(againChange, server.machine().stockValue());
    EXPECT_EQ(cashBoxValue(true) + cashBoxValue(false), 0);
    if (hung) {
      EXPECT_EQ(coinsInTheBox, 200) << "the dead link's closing moved the coins";
    }

    till->Disconnect();
    server.machine().setPieceInterval(0);
  }
}

// The operator's part in the cash-box window: "Vaciados", the change
// emptying of `button` ("Cambio": coins, notes or both), then, with the
// emptying over, `closing` and "Cerrar", unless the window has closed
// itself on an error.
std::vector<Step> emptyingInTheCashBoxWindow(QPushButton* Vaciados::*button, std::vector<Step> whileItWaits,
                                             std::function<void()> closing = {}) {
  const auto cashBox = [] { return shownWindow<Caja>("Caja"); };
  const auto emptying = [] { return shownWindow<Vaciados>("Vaciados"); };
  std::vector<Step> steps = {
      {[=] { return cashBox() && !cashBox()->subWindow(); }, [=] { clickLater(cashBox()->cmdVaciados); }},
      {emptying, [=] { clickLater(emptying()->*button); }},
  };
  steps.insert(steps.end(), whileItWaits.begin(), whileItWaits.end());
  steps.push_back({[=] { return !cashBox() || !cashBox()->subWindow(); },
                   [=] {
                     if (closing) closing();
                     if (cashBox()) clickLater(cashBox()->cmdCerrar);
                   }});
  return steps;
}

TEST_F(ClosingLink, ALostLinkEndsTheChangeEmptyingAndItsWindowAndTheNextOneConnects) {
  const std::vector<int> noGaps, fifteenToTwentyFive = {15000, 25000, 19000, 22000};
  struct Case {
    const char* name;
    QPushButton* Vaciados::*button;
    bool coins, notes;  // what the button empties
    Link link;
    int paceMs;                      // between the pieces the machine moves
    const std::vector<int>& gapsMs;  // between the pieces the client reads, in turn
  } cases[] = {
      {"coins, silent after the reply", &Vaciados::cmdMonedas2, true, false, Link::SilentAfterTheReply, 0, noGaps},
      {"both, silent after the first piece", &Vaciados::cmdAmbos2, true, true, Link::SilentAfterTheFirstPiece, 0,
       noGaps},
      {"notes, silent after the first piece", &Vaciados::cmdBilletes2, false, true, Link::SilentAfterTheFirstPiece, 0,
       noGaps},
      {"both, a piece every 15 to 25 s", &Vaciados::cmdAmbos2, true, true, Link::KeepsReporting, 15000,
       fifteenToTwentyFive},
      {"coins, quiet 20 s, then answering", &Vaciados::cmdMonedas2, true, false, Link::QuietThenAnswers, 1500, noGaps},
      {"notes, quiet 20 s, its end while asked", &Vaciados::cmdBilletes2, false, true, Link::EndsWhileAsked, 1500,
       noGaps},
      {"coins, reset after the reply", &Vaciados::cmdMonedas2, true, false, Link::ResetAfterTheReply, 1500, noGaps},
      {"both, reset after the first piece", &Vaciados::cmdAmbos2, true, true, Link::ResetAfterTheFirstPiece, 1500,
       noGaps},
      {"notes, quiet 20 s, reset while asked", &Vaciados::cmdBilletes2, false, true, Link::ResetWhileAsked, 1500,
       noGaps},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 32 pieces in all: at 15 to 25 s each, longer than 530 s.
    setLevel(2, 16);
    setLevel(5, 10);
    setLevel(1000, 6, false);
    server.machine().setPieceInterval(c.paceMs);
    connect();
    boxes.clear();
    std::int64_t coinsInTheStock = 0, notesInTheStock = 0;
    for (const auto& d : server.machine().denominations())
      (d.coin ? coinsInTheStock : notesInTheStock) += std::int64_t(d.value) * d.level;
    const std::int64_t cashBoxBefore = cashBoxValue(true) + cashBoxValue(false);

    watch(c.link, c.gapsMs);
    double toldMs = 0;  // the client's clock once the emptying was over
    Play play(
        emptyingInTheCashBoxWindow(c.button, linkSteps(c.link), [&] { toldMs = clock.monotonicMs(); }),
        [&] { giveUp(server); }, c.link == Link::KeepsReporting ? 60000 : 20000);
    std::int32_t coins = -7, notes = -7, change = -7;
    const bool result = till->CashBoxControl(CBC_Normal, coins, notes, change);
    // A cash-box window that closed itself on the loss may return before
    // the play saw it go: its last step (the operator's Cerrar, none now)
    // is taken once the call has returned.
    if (lost(c.link)) server.waitUntil([&] { return play.done(); });
    EXPECT_TRUE(play.done()) << "steps taken: " << play.taken();
    // A reset tells itself: nothing needs asking.
    EXPECT_EQ(asked(), c.link != Link::ResetAfterTheReply && c.link != Link::ResetAfterTheFirstPiece);
    EXPECT_EQ(result, !lost(c.link));
    if (lost(c.link)) {
      EXPECT_EQ(boxes, std::vector<std::string>{"Error de comunicación con Tillwarden (HLSV)"});
      if (silent(c.link)) {
        EXPECT_LE(toldMs - lastHeardMs, 60000) << "the loss was told long after the last word heard";
      }
      // The window's error, as the machine's would be: nothing it showed is given back.
      EXPECT_EQ(till->ErrorCode(), 90);
      EXPECT_EQ(till->ErrorDescription(), "Error de comunicación con Tillwarden (HLSV)");
      EXPECT_EQ(coins, -7);
      EXPECT_EQ(notes, -7);
      EXPECT_EQ(change, -7);
    } else {
      // Waited for to its end: the change went to the cash boxes, and the
      // window's counts are the machine's.
      EXPECT_EQ(boxes, std::vector<std::string>{});
      EXPECT_TRUE(till->ErrorCode() == 0) << till->ErrorDescription();
      EXPECT_EQ(change, server.machine().stockValue());
      EXPECT_EQ(server.machine().stockValue(), (c.coins ? 0 : coinsInTheStock) + (c.notes ? 0 : notesInTheStock));
      EXPECT_EQ(cashBoxValue(true) + cashBoxValue(false),
                cashBoxBefore + (c.coins ? coinsInTheStock : 0) + (c.notes ? notesInTheStock : 0));
    }
    unwatch();

    // The same emptying again: it connects (on a link found lost), the
    // machine has already moved what the dead link's emptying asked, and
    // the window shows the machine's counts.
    server.machine().setPieceInterval(0);
    server.timeline().advance(15000 * 60);
    boxes.clear();
    traces();
    Play again(emptyingInTheCashBoxWindow(c.button, {}));
    std::int32_t againCoins = -7, againNotes = -7, againChange = -7;
    EXPECT_TRUE(till->CashBoxControl(CBC_Normal, againCoins, againNotes, againChange)) << till->ErrorDescription();
    EXPECT_TRUE(again.done());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Connect Inici"), lost(c.link) ? 1 : 0);
    EXPECT_EQ(boxes, std::vector<std::string>{});
    EXPECT_EQ(againChange, server.machine().stockValue());
    EXPECT_EQ(againChange, (c.coins ? 0 : coinsInTheStock) + (c.notes ? 0 : notesInTheStock));

    till->Disconnect();
    for (const auto& d : server.machine().denominations()) server.machine().find(d.value, d.coin)->cashBox = 0;
  }
}

}  // namespace
}  // namespace lumo
