#pragma once
// The machine's states as the controller pushes them (event 106) and the
// client mirrors them; 0 is also the client's state without a link.

namespace wire {

inline constexpr int kStateOff = 0;
inline constexpr int kStateAtRest = 1;
inline constexpr int kStateAccepting = 2;  // taking money in
inline constexpr int kStateReturning = 3;  // giving money back
inline constexpr int kStateStopped = 6;    // stopped with an operation open
inline constexpr int kStateMoving = 7;     // paying out or moving money to the cash box

// The states in which an operation takes, gives back or pays money.
inline constexpr bool movingMoney(int state) {
  return state == kStateAccepting || state == kStateReturning || state == kStateMoving;
}

// The states in which the machine holds an operation open.
inline constexpr bool holdsAnOperation(int state) { return state != kStateOff && state != kStateAtRest; }

}  // namespace wire
