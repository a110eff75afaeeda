// The settle of a left operation over a small model of the machine and the
// client, walking every order in which what can meet it arrives: the call's
// start, the machine taking money again (state 2), the balance read's
// reply, the owed stop's reply, the settle's own stop's reply, the left
// operation's end frame, a coin and the balance box's answer. Whatever the
// order, the settle ends; when it lets the next operation begin, the left
// one is over at the machine, and any end of it still to come is known by
// its number; and the operator is told, once, the whole of what it took. A
// machine deaf to every stop ends the settle at its bound, with that
// operation still open and nothing begun.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "payment/core/Settle.h"
#include "wire/MachineStates.h"

namespace lumo {
namespace {

using State = Settle::State;

enum class Happening { CallBegins, AcceptsAgain, BalanceReply, OwedStopReply, StopReply, EndFrame, Coin, BoxAnswer };

constexpr std::uint8_t kNumber = 7;  // the machine's number of the left operation

// The machine as the client sees it: a state change is known at once, even
// inside a reply wait; ValueIN and Disabled wait in the queue until nothing
// waits for a reply.
struct World {
  bool deaf = false;  // ignores every stop and reset
  bool discard = false;
  std::uint8_t state = wire::kStateStopped;
  bool open = true;
  std::int32_t inserted = 500;
  bool endPending = false;  // ended, its end frame still on the way
  struct Event {
    bool end;
    std::int32_t value;
  };
  std::deque<Event> queue;
  Settle steps{Settle::Kind::Left, {500, 0, {}}};
  bool begun = false;
  bool owedStop = false;  // on the wire
  std::vector<std::int32_t> told;
  int discardsAfterTheEnd = 0;
  int stopsTaken = 0, boxesTaken = 0;  // the first of each waits for its happening
  bool boxUp = false;
  std::string trail;

  void look() { steps.look(state, !queue.empty()); }

  void raise() {
    while (!queue.empty()) {
      const Event event = queue.front();
      queue.pop_front();
      if (event.end)
        steps.heardEnd(event.value);
      else
        steps.heardIn(event.value);
    }
    look();
  }

  // A Disable, as the stand-in takes it: accepted in every state, carried
  // out only while the machine takes money.
  void disable() {
    if (deaf || state != wire::kStateAccepting || !open) return;
    open = false;
    state = wire::kStateAtRest;
    endPending = true;
  }

  void acceptAgain() {
    if (!open || state != wire::kStateStopped) return;
    state = wire::kStateAccepting;
    // Between calls the object stops the machine at once, with no wait.
    if (!begun && !owedStop) {
      owedStop = true;
      steps.owedStopSent();
    }
    look();
  }

  bool possible(Happening h) const {
    switch (h) {
      case Happening::CallBegins:
        return !begun;
      case Happening::AcceptsAgain:
        return true;
      case Happening::BalanceReply:
        return begun && steps.state() == State::Reading;
      case Happening::OwedStopReply:
        return owedStop;
      case Happening::StopReply:
        return begun && steps.state() == State::Stopping;
      case Happening::EndFrame:
        return endPending;
      case Happening::Coin:
        return open && state == wire::kStateAccepting;
      case Happening::BoxAnswer:
        return begun && steps.state() == State::Telling;
    }
    return false;
  }

  void happen(Happening h) {
    trail += " " + std::to_string(int(h));
    switch (h) {
      case Happening::CallBegins:
        begun = true;
        steps.begin(discard, state, !queue.empty(), 0);
        break;
      case Happening::AcceptsAgain:
        acceptAgain();
        break;
      case Happening::BalanceReply:
        look();
        steps.balanceRead(open ? inserted : 0);
        break;
      case Happening::OwedStopReply:
        disable();
        owedStop = false;
        look();
        steps.owedStopEnded();
        break;
      case Happening::StopReply:
        ++stopsTaken;
        disable();
        look();
        steps.stopEnded(true);
        break;
      case Happening::EndFrame:
        endPending = false;
        queue.push_back({true, inserted});
        look();
        break;
      case Happening::Coin:
        inserted += 200;
        queue.push_back({false, inserted});
        look();
        break;
      case Happening::BoxAnswer:
        ++boxesTaken;
        boxUp = false;
        look();
        steps.told(told.back());
        break;
    }
    // Between calls the client raises what it read within a tick.
    if (!begun) raise();
  }

  // The settle's own part, up to where it needs something to happen.
  void carryOn() {
    for (int guard = 0; guard < 100 && begun && !steps.over(); ++guard) {
      switch (steps.state()) {
        case State::AwaitingOwedStop:
        case State::AwaitingEnd: {
          const State before = steps.state();
          raise();
          if (steps.state() == before) return;
          break;
        }
        case State::Resetting:
          if (!deaf) {
            open = false;
            state = wire::kStateAtRest;
          }
          look();
          steps.resetEnded();
          break;
        case State::Discarding:
          if (!open) ++discardsAfterTheEnd;
          look();
          steps.discarded();
          break;
        case State::Telling:
          if (!boxUp) {
            told.push_back(steps.figure());
            boxUp = true;
          }
          if (boxesTaken == 0) {
            // Events are raised while the box is up.
            raise();
            return;
          }
          boxUp = false;
          look();
          steps.told(told.back());
          break;
        case State::Stopping:
          if (stopsTaken == 0) return;
          disable();
          look();
          steps.stopEnded(true);
          break;
        default:
          return;
      }
    }
  }
};

// Runs the happenings in the order given, each once it can happen; when
// none can and the settle waits, its bound is reached.
World play(const std::array<Happening, 8>& order, bool discard, bool deaf) {
  World w;
  w.discard = discard;
  w.deaf = deaf;
  w.steps.heardIn(500);
  std::vector<Happening> left(order.begin(), order.end());
  for (int guard = 0; guard < 200 && !(w.begun && w.steps.over()); ++guard) {
    w.carryOn();
    if (w.begun && w.steps.over()) break;
    const auto next = std::find_if(left.begin(), left.end(), [&](Happening h) { return w.possible(h); });
    if (next != left.end()) {
      const Happening h = *next;
      left.erase(next);
      w.happen(h);
      continue;
    }
    // Nothing else comes: the step in flight ends with its wait.
    switch (w.steps.state()) {
      case State::Reading:
        w.look();
        w.steps.balanceRead(std::nullopt);
        break;
      case State::Telling:
        w.boxUp = false;
        w.steps.told(w.told.back());
        break;
      case State::Stopping:
        w.look();
        w.steps.stopEnded(false);
        break;
      default:
        w.steps.at(Settle::kBoundMs);
    }
  }
  return w;
}

TEST(LeftSettle, EveryOrderOfWhatMeetsItEndsWithTheOperationOverAndItsBalanceToldOnce) {
  std::array<Happening, 8> order{Happening::CallBegins,    Happening::AcceptsAgain, Happening::BalanceReply,
                                 Happening::OwedStopReply, Happening::StopReply,    Happening::EndFrame,
                                 Happening::Coin,          Happening::BoxAnswer};
  int orders = 0;
  do {
    ++orders;
    for (const bool discard : {false, true}) {
      const World w = play(order, discard, false);
      SCOPED_TRACE("order" + w.trail + (discard ? ", OnErrorDiscard" : ""));
      ASSERT_EQ(w.steps.state(), State::Ended);
      ASSERT_FALSE(w.open) << "the next operation would begin while the left one is open";
      ASSERT_EQ(w.told, std::vector<std::int32_t>{w.inserted}) << "what it took, told once and whole";
      ASSERT_EQ(w.discardsAfterTheEnd, discard ? 1 : 0);
    }
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(orders, 40320);
}

TEST(LeftSettle, AMachineDeafToEveryStopEndsTheSettleAtItsBoundWithNothingBegun) {
  std::array<Happening, 8> order{Happening::CallBegins,    Happening::AcceptsAgain, Happening::BalanceReply,
                                 Happening::OwedStopReply, Happening::StopReply,    Happening::EndFrame,
                                 Happening::Coin,          Happening::BoxAnswer};
  do {
    const World w = play(order, true, true);
    SCOPED_TRACE("order" + w.trail);
    ASSERT_EQ(w.steps.state(), State::Unended);
    ASSERT_TRUE(w.open);
    ASSERT_EQ(w.told.size(), 1u);
    ASSERT_EQ(w.told.front(), w.steps.figure());
    ASSERT_EQ(w.discardsAfterTheEnd, 0) << "a discard was taken for the end";
  } while (std::next_permutation(order.begin(), order.end()));
}

// A settle that ended at its bound leaves the operation for the next call,
// which tells its balance again only when it has grown.
TEST(LeftSettle, TheNextSettleTellsAgainOnlyWhatGrew) {
  struct Row {
    const char* name;
    std::int32_t coin;  // between the two calls
    std::vector<std::int32_t> told;
  } rows[] = {{"nothing more", 0, {}}, {"a coin", 200, {700}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Settle steps(Settle::Kind::Left, {500, 0, {}});
    steps.begin(false, wire::kStateAccepting, false, 0);
    ASSERT_EQ(steps.state(), State::Reading);
    steps.look(wire::kStateAccepting, false);
    steps.balanceRead(500);
    ASSERT_EQ(steps.state(), State::Stopping);
    steps.look(wire::kStateAccepting, false);
    steps.stopEnded(true);
    ASSERT_EQ(steps.state(), State::AwaitingEnd);
    steps.at(Settle::kBoundMs);
    ASSERT_EQ(steps.state(), State::Telling);
    const std::int32_t shown = steps.figure();
    steps.told(shown);
    ASSERT_EQ(steps.state(), State::Unended);

    Settle next(Settle::Kind::Left, {500 + row.coin, 0, shown});
    next.begin(false, wire::kStateAccepting, false, 0);
    next.look(wire::kStateAccepting, false);
    next.balanceRead(std::nullopt);
    next.look(wire::kStateAccepting, false);
    next.stopEnded(true);
    next.heardEnd(500 + row.coin);
    std::vector<std::int32_t> told;
    while (next.state() == State::Telling) {
      told.push_back(next.figure());
      next.told(next.figure());
    }
    EXPECT_EQ(told, row.told);
    EXPECT_EQ(next.state(), State::Ended);
  }
}

}  // namespace
}  // namespace lumo
