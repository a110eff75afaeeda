#pragma once
// The machine as a settle meets it (payment/core/Settle.h): besides the
// state the client mirrors and the reads by number (MachineReads.h),
// whether the client holds events not raised yet, the clock, the stop, and
// the rest found with the operation's end unheard. The money windows bind
// it to their client (ClientMachine.h); the settle's model search binds it
// to a model machine, so that it searches the rules that meet it and no
// copy of them.
#include "payment/core/MachineReads.h"

namespace lumo {

class SettleMachine : public virtual MachineReads {
 public:
  // Whether the client holds events not raised.
  virtual bool eventsQueued() const = 0;
  virtual double nowMs() const = 0;
  // The window's stop, its reply waited for no later than `byMs`: true
  // when the machine accepted it.
  virtual bool stop(double byMs) = 0;
  // The machine was found at rest with nothing queued, the operation's
  // end not heard: the feed writes that end into the record.
  virtual void restSeen() = 0;
};

}  // namespace lumo
