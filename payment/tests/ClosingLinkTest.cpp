// The blind closing against a link that goes silent once the machine has
// taken the command (a cable pulled further along, a controller that
// hangs): the closing asks the machine for its state as the operation
// windows do, and no answer is the lost link, told within a minute of the
// last word heard; the next closing connects again and reports the whole
// cash box. A machine that keeps reporting is waited for as long as its
// emptying takes. The test's clock runs only as the test moves it.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "payment/tests/TillFixture.h"
#include "testsupport/ManualClock.h"

namespace lumo {
namespace {

using standins::controller::ControllerServer;
using std::chrono::milliseconds;
using testing::Play;

struct ClosingLink : testing::Till {
  void TearDown() override {
    server.machine().setPieceInterval(0);
    Till::TearDown();
  }

  std::int64_t cashBoxValue(bool coins) {
    std::int64_t value = 0;
    for (const auto& d : server.machine().denominations())
      if (d.coin == coins) value += std::int64_t(d.value) * d.cashBox;
    return value;
  }
};

enum class Link {
  SilentAfterTheReply,       // nothing more after the machine took the command and started moving
  SilentAfterTheFirstPiece,  // nothing more once the first piece reached the cash box
  KeepsReporting,            // a piece every 15 s, for longer than the quiet bound and than 530 s
  QuietThenAnswers,          // quiet past the bound, then it answers the state question and goes on
  EndsWhileAsked,            // quiet past the bound, its end comes while the state question waits
};

TEST_F(ClosingLink, ASilentLinkEndsTheBlindClosingAndTheNextOneConnects) {
  testsupport::ManualClock clock;
  server.timeline().setManual(true);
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

    bool hung = false;
    int piecesSeen = 0;
    std::uint8_t stateSeen = 0;
    const auto watchServer = QObject::connect(&server, &ControllerServer::eventPushed, [&](const QString& frame) {
      if (hung) return;
      const bool silenceNow = (c.link == Link::SilentAfterTheReply && frame == "$106|7#") ||
                              (c.link == Link::SilentAfterTheFirstPiece && frame.startsWith("$109|"));
      if (!silenceNow) return;
      server.hangLinks();
      hung = true;
    });
    const auto watchPieces = QObject::connect(
        &till->machine(), qOverload<std::int32_t, std::int32_t, std::uint8_t>(&tw::TWarden::ValueToCashBox),
        [&](std::int32_t, std::int32_t, std::uint8_t) {
          ++piecesSeen;
          if (c.link != Link::KeepsReporting) return;
          // The next piece, 15 s later.
          QTimer::singleShot(0, [&] {
            clock.advance(milliseconds(15000));
            server.timeline().advance(15000);
          });
        });
    const auto watchState = QObject::connect(&till->machine(), &tw::TWarden::StateChange,
                                             [&](std::uint8_t state, std::uint8_t) { stateSeen = state; });

    double lastHeardMs = 0;
    std::size_t framesBefore = 0;
    const auto arrivedState = [&] {
      const auto& frames = server.received();
      return std::any_of(frames.begin() + std::ptrdiff_t(framesBefore), frames.end(),
                         [](const auto& frame) { return frame.code == wire::C_STATE; });
    };
    // The client has read the last word the machine sent; the link then
    // stays quiet for the bound.
    const auto quietFromHere = [&] {
      lastHeardMs = clock.monotonicMs();
      framesBefore = server.received().size();
      clock.advance(milliseconds(20000));
    };
    std::vector<testing::Step> steps;
    switch (c.link) {
      case Link::SilentAfterTheReply:
        steps = {{[&] { return hung && stateSeen == wire::kStateMoving; }, quietFromHere},
                 {arrivedState, [&] { clock.advance(milliseconds(5001)); }}};
        break;
      case Link::SilentAfterTheFirstPiece:
        steps = {{[&] { return hung && piecesSeen == 1; }, quietFromHere},
                 {arrivedState, [&] { clock.advance(milliseconds(5001)); }}};
        break;
      case Link::KeepsReporting:
        break;
      case Link::QuietThenAnswers:
        steps = {{[&] { return piecesSeen == 1; }, quietFromHere},
                 {arrivedState, [&] { server.timeline().advance(1500 * 60); }}};
        break;
      case Link::EndsWhileAsked:
        steps = {
            {[&] { return piecesSeen == 1; },
             [&] {
               server.script(wire::C_STATE, standins::controller::ReplyScript::delayed(200000, 1));
               quietFromHere();
             }},
            {arrivedState, [&] { server.timeline().advance(1500 * 60); }},
            // The rest and the end were read while the question waits;
            // the host calls meanwhile and is refused as busy.
            {[&] { return till->machine().State() == wire::kStateAtRest && till->machine().eventsQueued(); },
             [&] {
               std::int32_t in = 0, out = 0;
               EXPECT_FALSE(till->Charge(500, in, out));
               EXPECT_EQ(traces(), (std::vector<std::string>{"CashBoxControl Inici", "Charge Inici", "Charge Fi 2"}));
               server.timeline().advance(200000);
             }}};
        break;
    }
    // Should the call not end, the play gives up and closes the dead link,
    // so that no wait on it holds the test. A piece every 15 s takes about
    // a client event tick each in real time.
    Play play(
        steps,
        [&] {
          testsupport::hideEveryWindow();
          server.closeLinks();
        },
        c.link == Link::KeepsReporting ? 60000 : 20000);
    std::int32_t coins = -7, notes = -7, change = c.keep;
    const bool result = till->CashBoxControl(c.mode, coins, notes, change);
    const double returnedMs = clock.monotonicMs();
    EXPECT_TRUE(play.done());
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(till->ErrorCode(), c.error) << till->ErrorDescription();
    EXPECT_EQ(arrivedState(), c.asked);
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
    QObject::disconnect(watchServer);
    QObject::disconnect(watchPieces);
    QObject::disconnect(watchState);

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

}  // namespace
}  // namespace lumo
