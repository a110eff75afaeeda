#pragma once
// The steps by which the next call settles an operation that a money window
// left open at the machine (LeftOperation drives them over the machine).
// Plain C++: it is told what is heard and when a step has ended, and says
// which step comes next, so that every order in which things arrive can be
// tried without a machine.
//
// The operation is over only when it is heard to be: its end (Disabled
// with its number, or with none known yet), or the machine at rest with
// nothing it reported still waiting to be raised; an accepted stop or
// discard counts through the rest it leaves, since a stopped machine
// accepts them and goes on. That is judged again after every step, the
// balance box's included: a person may read a box for seconds while the
// machine moves on.
//
//   Left ── begin ─▶ AwaitingOwedStop   the stop sent between calls is on the wire
//                    Reading            the balance read, once, while no end is heard
//                    AwaitingEnd        events read and not raised yet: raised first
//                    Stopping           taking or paying money: Disable and the discards
//                    Resetting          standing stopped (6): the Reset, once
//                    AwaitingEnd        nothing to send: the end, or the bound
//                    Telling            ended (or the bound reached): the balance box
//                    Discarding         ended, with OnErrorDiscard: the discards
//   exits:           Ended              the next operation may begin
//                    Unended            the bound ran out: the call tells 35, begins nothing,
//                                       and the operation stays left for the next call
//                    LinkClosed         the link ended: the reconnection tells the rest
//
// What the operation took is told whole and once: the most that any of its
// ValueIN events, its end or the read reported (each is the running total),
// told as it ends; at the bound, what is known then, and a later settle
// tells it again only when it grew.
#include <cstdint>
#include <optional>

namespace lumo {

class LeftSettle {
 public:
  enum class State {
    Left,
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

  // `operation` is the machine's number of the left operation (0 when no
  // event told it); `balance` what it was known to hold.
  LeftSettle(std::uint8_t operation, std::int32_t balance);

  // The call begins the settle, `discard` being OnErrorDiscard, with the
  // machine as `look` takes it.
  void begin(bool discard, std::uint8_t machineState, bool eventsQueued);
  State state() const { return state_; }
  bool over() const { return state_ == State::Ended || state_ == State::Unended || state_ == State::LinkClosed; }

  // --- heard, at any time (between calls too, and while a step runs) ---
  // The machine's state as read, and whether events it reported still
  // wait to be raised.
  void look(std::uint8_t machineState, bool eventsQueued);
  void heardValue(std::int32_t value, std::uint8_t operation);
  void heardEnd(std::int32_t value, std::uint8_t operation);
  void owedStopSent();
  void owedStopEnded();
  // The settle has waited as long as it may for the end.
  void boundReached();

  // --- the running step has ended ---
  void balanceRead(std::optional<std::int32_t> value);
  void stopEnded(bool accepted);
  void resetEnded();
  void told();
  void discarded();

  std::int32_t balance() const { return balance_; }
  std::uint8_t operation() const { return operation_; }
  bool owedStopOnWire() const { return owedStop_; }

 private:
  bool ours(std::uint8_t operation);
  bool ended() const;
  bool waiting() const { return state_ == State::AwaitingOwedStop || state_ == State::AwaitingEnd; }
  void decideIfWaiting();
  void decide();

  State state_ = State::Left;
  std::uint8_t operation_;
  std::int32_t balance_;
  std::optional<std::int32_t> told_;  // the balance the operator was last told
  std::uint8_t machine_ = 0;
  bool queued_ = false;
  bool owedStop_ = false;
  bool endHeard_ = false;
  bool read_ = false;
  bool stopAccepted_ = false;  // until the machine is seen stopped again
  bool reset_ = false;
  bool bound_ = false;
  bool toldInThisSettle_ = false;
  bool discard_ = false;
  bool discarded_ = false;
};

}  // namespace lumo
