#pragma once
// A cash machine holding a charge that a money window left open, or one
// still taking money as its window stops it, and the link to it as the
// client library meets it, for the settle's model test.
// The machine keeps its own totals, what it truly took and gave back, so
// that a settle is judged against what happened and not against what it
// was told. Every way the machine, its controller or the link may go is a
// choice of the search (ModelSearch.h), within a budget of each kind, so
// that every run ends (Budget):
// - it accepts again (6 to 2), stops on its own (2 to 6), takes coins,
//   closes the charge itself with change given back, re-reports its
//   state, loses its link;
// - once the charge has ended and the client has raised all of it (the
//   wire keeps the machine's order), another till's sale begins (the
//   machine takes money again), takes a coin and ends;
// - the person at the machine resets it: the charge ends at rest with no
//   end told;
// - it answers the first stops and Resets as the search picks (carried
//   out, accepted and ignored, refused, unanswered, the link lost under
//   it), and every later one as the last: a machine that stays deaf, stays
//   so;
// - a coin's ValueIN is read at once, or is still on its way when the
//   next reply comes, and so are those of the coins after it, the wire
//   keeping the machine's order (a read then reports more than the ValueIN
//   events raised after it);
// - its end comes numbered, numbered 0 (the client's own end for a frame
//   it could not decode), late (after the state), or before the state; or
//   the client could not decode a frame ahead of what it still holds: its
//   own end numbered 0 comes first, then the rest and the machine's end;
//   or its end comes numbered 0 and the machine tells its rest only later,
//   so that the client still mirrors the state the charge ran in;
// - a coin's frame the client could not decode: its own end numbered 0
//   comes in its place, and the machine takes on;
//   As the client does, its end numbered 0 is raised ahead of what it
//   holds, and counts what it had read then: what it reads later (another
//   till's sale among it) was read after that frame.
//
// The client reads the state at once, even inside a reply wait; the values
// and ends wait in its queue until nothing waits for a reply, the state
// changes among them as they were read; the link's loss comes behind what
// was queued, as the client raises it.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <vector>

#include "payment/screens/tests/ModelSearch.h"

namespace lumo::model {

// What the client has read and not raised yet.
struct Frame {
  enum class Kind : std::uint8_t { In, Out, End, LinkLost, State };  // State: its value
  Kind kind;
  std::int32_t value = 0;
  std::uint8_t number = 0;
  // Of the client's own end numbered 0: the frame it could not decode was
  // the machine's end (else a coin's, which ends nothing).
  bool endLost = true;
};

// How often each kind of thing may happen in one run.
struct Budget {
  std::uint8_t acceptsAgain = 0;  // 6 to 2
  std::uint8_t stopsItself = 0;   // 2 to 6
  std::uint8_t coins = 0;
  std::uint8_t coinsToldLate = 0;  // their ValueIN (and those behind it) on its way at the next reply
  std::uint8_t closesItself = 0;   // with change given back
  std::uint8_t reReports = 0;
  std::uint8_t linkLosses = 0;
  std::uint8_t undecoded = 0;         // a frame the client could not decode, ahead of the rest
  std::uint8_t coinsUndecoded = 0;    // a coin's frame the client could not decode, the machine taking on
  std::uint8_t zeroEndsRestLate = 0;  // its end numbered 0, its rest told only later
  std::uint8_t otherSales = 0;        // another till's sale on the machine once the charge has ended
  std::uint8_t restsUntold = 0;       // the charge ends at rest, no end told
  std::uint8_t stopAnswers = 1;       // picked; later stops are answered as the last
  std::uint8_t resetAnswers = 1;      // picked; later Resets are answered as the last
};

class ModelMachine {
 public:
  static constexpr std::uint8_t kNumber = 7;       // the machine's number of the left charge
  static constexpr std::uint8_t kOtherNumber = 8;  // another till's sale after it
  static constexpr std::int32_t kCoin = 200;
  static constexpr std::int32_t kChange = 50;
  // A command's reply wait, run out when it is never answered.
  static constexpr double kReplyWaitMs = 10000;
  // What an answer, or an event that comes soon, takes.
  static constexpr double kSliceMs = 50;

  // The charge has taken `took`; the machine stands at `state` (6, stopped,
  // as a window left it; 2 as its window stops it).
  ModelMachine(Choices& choices, Budget budget, std::int32_t took, std::uint8_t state);

  void hash(Hash& h) const;

  // --- the truth ---
  std::uint8_t state() const { return state_; }
  bool open() const { return open_; }
  std::int32_t took() const { return took_; }
  std::int32_t gaveBack() const { return gaveBack_; }
  // What it kept of the charge.
  std::int32_t kept() const { return took_ - gaveBack_; }
  bool linkUp() const { return linkUp_; }
  // Its end is on its way to the client or read and not raised yet.
  bool endUnraised() const;
  // Another till's sale runs at the machine.
  bool otherSaleRuns() const { return otherSale_; }
  // How many times its state has truly changed: a stop or a Reset meets
  // the machine as it stood since the last change.
  int moves() const { return moves_; }
  // What the client has yet to raise, the late end included: the first
  // `unraisedRead()` of them it has read already, of `eventsReadNow()`.
  std::vector<Frame> unraised() const;
  std::size_t unraisedRead() const { return (undecoded_ ? 1 : 0) + queue_.size(); }
  std::uint64_t eventsReadNow() const { return read_; }

  // --- the client's side ---
  double clock() const { return clock_; }
  void pass(double ms) { clock_ += ms; }
  std::uint8_t mirror() const { return mirror_; }
  // Values, ends or the link's loss wait to be raised (state changes queue
  // too, for the record, in the order they were read).
  bool queued() const;
  // Anything read and not raised yet, state changes included.
  bool pending() const { return undecoded_ || !queue_.empty(); }
  std::optional<Frame> raise();
  // The client has raised the machine's rest since the charge began.
  bool restRaised() const { return restRaised_; }
  // The client's counts of the events read and raised, as the frame last
  // raised found them.
  std::uint64_t eventsRead() const { return readAsRaised_; }
  std::uint64_t eventsRaised() const { return raised_; }
  // The states reported since the last call, a repeated one included: the
  // client raises each at once.
  std::vector<std::uint8_t> reportsTaken();

  // --- what happens on its own ---
  // Offers the caller's own `ways` and every happening whose budget and
  // state allow: the index of the caller's way picked, or none when a
  // happening happened.
  std::optional<int> happen(std::initializer_list<const char*> ways);

  // --- commands (the settle's), each with its reply ---
  enum class Reply : std::uint8_t { Accepted, Refused, Unanswered };
  std::optional<std::int32_t> read();
  // A stop's reply wait ends by `byMs` when given, as one that ran out.
  Reply disable(std::optional<double> byMs = std::nullopt);
  Reply reset();
  void discard();
  // The stop sent between calls, with no reply wait: it is answered as a
  // happening (or its wait runs out), and `owedStopEnded` tells how.
  void sendOwedStop();
  bool owedStopOnWire() const { return owedStop_.has_value(); }
  double owedStopSentAt() const { return *owedStop_; }
  // Its reply came, or its wait ran out: `owedStopEnded` tells how.
  bool owedStopAnswered();
  std::optional<Reply> owedStopEnded();

  // --- what reached it, for the checks ---
  bool discardedWhileOpen() const { return discardedWhileOpen_; }

 private:
  enum class Happening : std::uint8_t {
    AcceptsAgain,
    Coin,
    StopsItself,
    ClosesItself,
    OwedStopAnswered,
    CoinToldLate,
    OtherSale,
    OtherSaleEnds,
    RestsUntold,
    LateEnd,
    LateState,
    ReReport,
    LinkEnds,
  };
  bool may(Happening h) const;
  void carryOut(Happening h);
  // How a command went at the machine, in the order of the ways offered.
  enum class Move : std::uint8_t { Carried, Refused, Unanswered, Ignored, GoesOn, LinkLost };
  Move move(std::uint8_t& left, Move& last, std::initializer_list<const char*> ways);
  Reply settled(Move move, bool carriedOut, std::optional<double> byMs = std::nullopt);
  void end();
  void become(std::uint8_t state);
  void send(const Frame& frame);
  // The client's own end numbered 0, raised ahead of what it holds, for
  // the machine's end it could not decode (`endLost`) or a coin's.
  void undecoded(bool endLost);
  void report(std::uint8_t state);
  void loseLink();
  void answerOwedStop();

  Choices& choices_;

  std::uint8_t state_ = 6;
  int moves_ = 0;
  bool open_ = true;
  std::int32_t took_;
  std::int32_t gaveBack_ = 0;
  bool linkUp_ = true;
  bool endLate_ = false;        // its end comes after the state
  bool stateLate_ = false;      // its state comes after the end
  std::deque<Frame> onItsWay_;  // coins' ValueINs, sent after the next reply
  double clock_ = 0;
  std::uint8_t mirror_ = 6;
  std::deque<Frame> queue_;
  std::optional<std::uint64_t> undecoded_;  // its end numbered 0, with what had been read before it
  bool undecodedEnd_ = true;                // ... for the machine's end, not a coin's
  bool coinUndecoded_ = false;              // a coin's frame was not decoded in this run
  std::uint64_t read_ = 0, raised_ = 0, readAsRaised_ = 0;
  std::vector<std::uint8_t> reports_;
  std::optional<double> owedStop_;  // sent at
  std::optional<Reply> owedReply_;
  bool discardedWhileOpen_ = false;
  bool goesOn_ = false;
  bool otherSale_ = false;
  bool restRaised_ = false;  // accepted a stop and went on taking money: it ignores the discards too

  Budget left_;  // what may still happen
  Move lastStop_ = Move::Carried, lastReset_ = Move::Carried;
};

}  // namespace lumo::model
