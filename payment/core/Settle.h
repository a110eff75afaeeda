#pragma once
// The steps by which an operation that may still run at the machine is
// seen to its end: the one a money window stopped or gave up (Kind::Stopped,
// OperationWindow drives it) and the one a window left open, which the
// next call settles before it begins anything (Kind::Left, LeftOperation
// drives it). Plain C++: it is told what is heard of the operation and when
// a step has ended, and says which step comes next, so that every order in
// which things arrive can be tried without a machine. Which events are the
// operation's is the record's to say (MachineOperations.h): the settle is
// told only the operation's own.
//
// The operation is over only when it is heard to be: its end, or the
// machine at rest with nothing it reported still waiting to be raised (or
// seen at rest since it began); but once the client could not decode a
// frame of it, only its end tells all it took, and the rest ends nothing:
// the settle waits for that end within the bound. An
// accepted stop or discard counts through the rest it leaves, since a
// stopped machine accepts them and goes on. That is judged again after
// every step, the balance box's included: a person may read a box for
// minutes while the machine moves on; and what is heard before the step
// decided has begun (in the same slice) decides it again.
//
//   begin ─▶ AwaitingOwedStop   Left: the stop sent between calls is on the wire
//            Reading            Left: the balance read, once, while no end is heard
//            AwaitingEnd        events read and not raised yet: raised first
//            Stopping           taking or paying money: the stop and, once accepted,
//                               the discards; Stopped: only after the machine stood
//                               stopped, where the window's stop is ignored. An
//                               accepted stop counts until the machine is seen
//                               stopped (also during its reply); a refused or
//                               unanswered one goes out again only kStopPauseMs
//                               after its reply, and so does the first after the
//                               owed stop's refusal; after the owed stop's wait
//                               ran out, the stop goes at once: that wait spaced
//                               them, and the machine takes money meanwhile
//            Resetting          Left: standing stopped (6): the Reset, once
//            AwaitingEnd        nothing to send: the end, or the bound
//            Telling            Left, ended or the bound reached: the balance box
//            Discarding         Left, ended, with OnErrorDiscard: the discards
//   exits:   Ended              the next operation may begin
//            Unended            the bound was reached: the call tells 35 and begins
//                               nothing, the operation stays left for the next call
//            LinkClosed         the link ended: the reconnection tells the rest
//
// One bound over every step: kBoundMs after the last word of the operation
// (its ValueIN, ValueOUT or end; the settle's start counts as one, and a
// Stopped settle starts as the window's stop goes out, its reply wait
// within the bound), however the time went (a stop refused or never
// answered, a Reset ignored, a box read for minutes, a machine that
// repeats its state, which is no word of the operation). A stop in flight
// waits for its reply only until the bound (boundAtMs). Once reached it
// stays reached: the settle ends after the steps still owed (the box).
//
// The balance is what the operation took less what it gave back, as the
// record of the machine's operations keeps them (the most that its ValueIN
// events, its end or the read reported, less the most that its ValueOUT
// events did): the settle is told the record's figures and keeps no rule
// of its own over them. It is told once the
// operation has ended or at the bound, as the figure the box shows; what
// came after that figure (money put in while the box was up) is told again
// by the next settle.
#include <cstdint>
#include <optional>

namespace lumo {

class Settle {
 public:
  enum class Kind { Stopped, Left };
  enum class State {
    AwaitingOwedStop,
    Reading,
    AwaitingEnd,
    Stopping,
    Resetting,
    Telling,
    Discarding,
    Ended,
    Unended,
    LinkClosed,
  };
  // What the operation was known to have done before the settle.
  struct Known {
    std::int32_t took = 0;
    std::int32_t gaveBack = 0;
    std::optional<std::int32_t> told;  // the figure a box showed already
    bool endHeard = false;             // its end came before the settle
    bool rested = false;               // the machine was seen at rest since it began
    bool frameLost = false;            // a frame of it was not decoded before its end
  };

  static constexpr double kBoundMs = 30000;
  static constexpr double kStopPauseMs = 5000;

  Settle(Kind kind, Known known);

  // The settle begins at `nowMs` (the clock's count), `discard` being
  // OnErrorDiscard, with the machine as `look` takes it. A Stopped settle
  // begins with the window's stop sent, and not quiet. Each begin is a
  // call of its own: what an earlier begin read, reset, told or reached
  // is forgotten (not what the operation took, nor its end).
  void begin(bool discard, std::uint8_t machineState, bool eventsQueued, double nowMs);
  State state() const { return state_; }
  bool over() const { return state_ == State::Ended || state_ == State::Unended || state_ == State::LinkClosed; }

  // --- heard, at any time (between calls too, and while a step runs) ---
  // The clock's count now: the bound is reached at it, and the words heard
  // after it count from it.
  void at(double nowMs);
  // The machine's state as read, and whether events it reported still
  // wait to be raised; `quiet` when nothing has been raised for a while
  // (the window's quiet second): only then does a rest end the operation.
  void look(std::uint8_t machineState, bool eventsQueued, bool quiet = true);
  // A state the machine passed through, raised after the client had read
  // a later one: it tells whether a stop was ignored, and decides nothing,
  // since acting on it would stop a machine that has moved on.
  void passedThrough(std::uint8_t machineState);
  // The operation's own words, each with the record's figure after it:
  // what the operation took, what it gave back, what it took at its end.
  void heardIn(std::int32_t took);
  void heardOut(std::int32_t gaveBack);
  void heardEnd(std::int32_t took);
  // The record holds the operation ended at the machine though its end has
  // not come: the machine was seen at rest since it began. What the machine
  // holds from then on may be another till's, and is neither read nor
  // stopped as the operation's.
  void endedAtTheMachine();
  // The client could not decode a frame of the operation (a coin's, say):
  // what it carried is told only by the operation's end.
  void frameLost();
  void owedStopSent();
  // Its reply came, refusing it or not, or its wait ran out.
  void owedStopEnded(bool refused);

  // --- the running step has ended ---
  // The read's reply, with what the record holds the operation took after
  // it; none when the read was not answered.
  void balanceRead(std::optional<std::int32_t> took);
  void stopEnded(bool accepted);
  void resetEnded();
  // The box showed `figure` (figure() as the box came up).
  void told(std::int32_t figure);
  void discarded();

  // What the box is to show: what the operation took less what it gave back.
  std::int32_t figure() const { return took_ - gaveBack_; }
  bool endHeard() const { return endHeard_; }
  bool boundReached() const { return bound_; }
  // The clock's count at which the bound falls, as the words heard so far
  // put it: a step's command waits for its reply no longer.
  double boundAtMs() const { return lastWord_ + kBoundMs; }
  bool owedStopOnWire() const { return owedStop_; }

 private:
  bool ended() const;
  // No command of the step decided is out: what is heard meanwhile (in one
  // slice, a word after the end, the end after the owed stop's reply)
  // decides the step again before it begins.
  bool nothingOut() const {
    return state_ == State::AwaitingOwedStop || state_ == State::AwaitingEnd || state_ == State::Reading ||
           state_ == State::Ended || state_ == State::Unended;
  }
  bool mayStop() const;
  void word();
  void decideIfWaiting();
  void decide();

  Kind kind_;
  State state_ = State::AwaitingEnd;
  std::int32_t took_;
  std::int32_t gaveBack_;
  std::optional<std::int32_t> told_;
  double now_ = 0;
  double lastWord_ = 0;
  std::optional<double> stopRefusedAt_;  // a stop refused or unanswered, until the pause ends
  std::uint8_t machine_ = 0;
  bool queued_ = false;
  bool owedStop_ = false;
  bool endHeard_ = false;
  bool rested_ = false;
  bool frameLost_ = false;
  bool read_ = false;
  bool stopAccepted_ = false;      // until the machine is seen stopped again
  bool stoppedSinceStop_ = false;  // seen stopped since the last stop went out
  bool quiet_ = true;
  bool reset_ = false;
  bool bound_ = false;
  bool toldInThisSettle_ = false;
  bool discard_ = false;
  bool discarded_ = false;
};

}  // namespace lumo
