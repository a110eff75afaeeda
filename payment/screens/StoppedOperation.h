#pragma once
// The operation a money window stops (an error the machine did not report,
// a cancel whose answer did not come, the countdown's No), seen to its end
// through the settle's steps (payment/core/Settle.h, Kind::Stopped). Plain
// C++ over the record of the machine's operations and the machine as a
// settle meets it (SettleMachine.h): the window hands it what it hears and
// when a quiet second has passed, and it says when the settle is over and
// how, so that the settle's model search plays these steps and no copy of
// them.
//
// The stop goes out only while the record says the window's operation
// still runs at the machine: once it ended, or the machine was seen at rest
// since it began, what the machine runs is another till's, and the settle
// stops nothing more.
#include <cstdint>
#include <optional>

#include "payment/core/MachineOperations.h"
#include "payment/core/Settle.h"
#include "payment/screens/SettleMachine.h"

namespace lumo {

class StoppedOperation {
 public:
  StoppedOperation(MachineOperations& record, SettleMachine& machine) : record_(record), machine_(machine) {}
  StoppedOperation(const StoppedOperation&) = delete;
  StoppedOperation& operator=(const StoppedOperation&) = delete;

  // The window's stop of the operation our start `serial` began: true when
  // there is a settle to carry out. Nothing is sent once that operation no
  // longer runs at the machine; it is settled all the same, by waiting for
  // its end, when a frame of it was not decoded and that end is still to
  // come.
  bool stop(std::uint64_t serial);
  // The settle, begun as that stop went out; `raised` is the machine's
  // state as the window last heard it raised.
  void settle(std::uint8_t raised);
  bool settling() const { return steps_.has_value(); }
  const Settle* steps() const { return steps_ ? &*steps_ : nullptr; }

  // --- heard while it settles ---
  // The machine as it stands: `quiet` once nothing was raised for a second,
  // `raised` a state change just raised.
  void look(bool quiet, std::optional<std::uint8_t> raised = std::nullopt);
  void heardIn();
  void heardOut();
  // The feed told the operation's end: true when it ends the settle,
  // after which nothing more is settled.
  bool heardEnd();

  // Carries out the steps until they wait or are over: the exit once over
  // (Ended, Unended, LinkClosed), after which nothing more is settled. A
  // stop's reply wait may raise what ends the settle (the link's loss):
  // that exit is returned by the call it was raised in.
  std::optional<Settle::State> carryOut();
  // The window's settle ended on its own terms (its end told): nothing more
  // is settled.
  void forget() { steps_.reset(); }

 private:
  MachineOperations& record_;
  SettleMachine& machine_;
  std::optional<Settle> steps_;
  bool stopAccepted_ = false;
  double stopSentMs_ = 0;
};

}  // namespace lumo
