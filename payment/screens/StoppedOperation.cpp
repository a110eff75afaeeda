#include "payment/screens/StoppedOperation.h"

#include "payment/core/SettleFromRecord.h"

namespace lumo {

bool StoppedOperation::stop(std::uint64_t serial) {
  // The settle begins as the stop goes out: its reply wait counts within
  // the bound.
  stopSentMs_ = machine_.nowMs();
  if (record_.runsAtTheMachine(serial)) {
    stopAccepted_ = machine_.stop(stopSentMs_ + Settle::kBoundMs);
    return true;
  }
  // Over at the machine, a frame of it lost and its end still to come (the
  // record tells it to the window, as nothing ended it yet): nothing is
  // sent, and only that end tells what the frame carried.
  const MachineOperations::Operation* operation = record_.current();
  stopAccepted_ = true;
  return operation && operation->serial == serial && operation->frameLost && !operation->endHeard && !operation->ending;
}

void StoppedOperation::settle(std::uint8_t raised) {
  Settle::Known known = settleFromRecord::known(record_);
  // The window stops on an error the machine did not report, the client's
  // own end for a frame it could not decode among them: only an end heard
  // after the stop ends the settle.
  known.endHeard = false;
  steps_.emplace(Settle::Kind::Stopped, known);
  steps_->begin(false, machine_.state(), machine_.eventsQueued(), stopSentMs_);
  steps_->at(machine_.nowMs());
  // The state read may have moved past the one the window last heard: a
  // machine that stood stopped as the stop went out ignored it.
  steps_->passedThrough(raised);
  // A stop refused or unanswered goes out again only after the pause, the
  // window's own as much as the settle's.
  if (!stopAccepted_) steps_->stopEnded(false);
}

void StoppedOperation::look(bool quiet, std::optional<std::uint8_t> raised) {
  if (!steps_) return;
  // A raised state change may be older than the state read: the machine
  // may have stood stopped (and ignored the stop) on its way there, and it
  // is the state read that is acted on.
  if (raised) steps_->passedThrough(*raised);
  settleFromRecord::look(*steps_, record_, machine_.nowMs(), machine_.state(), machine_.eventsQueued(), quiet);
}

void StoppedOperation::heardIn() {
  if (steps_) settleFromRecord::heardIn(*steps_, record_, machine_.nowMs());
}

void StoppedOperation::heardOut() {
  if (steps_) settleFromRecord::heardOut(*steps_, record_, machine_.nowMs());
}

bool StoppedOperation::heardEnd() {
  if (steps_ && !settleFromRecord::heardEnd(*steps_, record_, machine_.nowMs())) return false;
  steps_.reset();
  return true;
}

std::optional<Settle::State> StoppedOperation::carryOut() {
  while (steps_) {
    switch (const Settle::State step = steps_->state()) {
      case Settle::State::Stopping: {
        const bool accepted = machine_.stop(steps_->boundAtMs());
        if (!steps_) return std::nullopt;  // the stop met the link's end
        look(false);
        steps_->stopEnded(accepted);
        break;
      }
      case Settle::State::Ended:
        // At rest without its end heard: the end may still come, and the
        // record keeps it from the next operation.
        if (!steps_->endHeard()) machine_.restSeen();
        [[fallthrough]];
      case Settle::State::Unended:
      case Settle::State::LinkClosed:
        steps_.reset();
        return step;
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace lumo
