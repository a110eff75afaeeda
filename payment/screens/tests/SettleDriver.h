#pragma once
// The payment object over the model machine: the record of the machine's
// operations fed with what the client raises, as OperationFeed does, and
// the payment object's own LeftOperation, bound to the model machine
// (LeftOperation::Machine), for the calls' settles; and the window's own
// StoppedOperation over the same machine, for the settle of the charge it
// stops, handed what the window hears and its quiet second as
// OperationWindow hands them. Whatever reaches the machine, and whatever
// the client raises, is shown to a `Watcher`, which judges it.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "payment/core/MachineOperations.h"
#include "payment/core/Settle.h"
#include "payment/screens/LeftOperation.h"
#include "payment/screens/StoppedOperation.h"
#include "payment/screens/tests/ModelMachine.h"
#include "payment/screens/tests/ModelSearch.h"

namespace lumo::model {

class Watcher {
 public:
  // StopDiscard: the discards that follow an accepted stop; Discard: the
  // settle's own, with OnErrorDiscard; OwedStop: the stop sent between
  // calls, with no reply wait.
  enum class Command : std::uint8_t { Read, Stop, Reset, StopDiscard, Discard, Wait, OwedStop };
  virtual ~Watcher() = default;
  virtual void sending(Command command) = 0;
  virtual void replied(Command command, ModelMachine::Reply reply) = 0;
  // `ours`: the feed hands it to the followers of our current operation.
  virtual void raised(const Frame& frame, bool ours) = 0;
  // The balance read's reply reported `took`.
  virtual void read(std::int32_t took) = 0;
  // The balance box comes up showing `figure`.
  virtual void shown(std::int32_t figure) = 0;
};

// Feeds the record one frame the client raised, by the feed's own rule
// (OwnEvents.h): true when the followers of our current operation hear it,
// as the feed hands the windows and LeftOperation only those.
bool feed(MachineOperations& record, const Frame& frame);

class SettleDriver : public LeftOperation::Machine {
 public:
  // The window left its charge with `told` in (its number told by a ValueIN
  // when `numbered`), the machine standing stopped.
  SettleDriver(ModelMachine& machine, Choices& choices, Watcher& watcher, bool numbered, std::int32_t told);

  void hash(Hash& h) const;

  // Between calls, one of what may come: true when `next` comes (the next
  // call, or the window's return).
  bool betweenCalls(const char* next = "the call begins");
  // The window returned with its charge unended (LeftOperation's own look).
  void windowReturned();
  bool left() const { return left_.holdsOne(); }
  // The call settles what was left: LeftOperation's settle, to its exit.
  Settle::State settle(bool discard);
  // The window stops its charge and settles it, to its exit; none when the
  // record says the charge no longer runs at the machine: nothing is sent,
  // and the window ends with what it heard.
  std::optional<Settle::State> stopAndSettle();
  const MachineOperations& record() const { return record_; }

  // --- LeftOperation::Machine, over the model machine ---
  std::uint8_t state() const override { return machine_.mirror(); }
  bool eventsQueued() const override { return machine_.queued(); }
  double nowMs() const override { return machine_.clock(); }
  void follow(LeftOperation&) override { following_ = true; }
  void unfollow() override { following_ = false; }
  bool readBalance(std::uint8_t number, std::int32_t& balance) override;
  bool readTarget(std::uint8_t number, std::int32_t& target) override;
  bool stop(double byMs) override;
  void discard(std::uint8_t number) override;
  bool sendUnawaited(LeftOperation::Unawaited command, std::function<void(LeftOperation::UnawaitedEnd)> done) override;
  void wait() override;
  void tellBalance(std::int32_t figure) override;
  void restSeen() override { record_.endedAtRest(); }
  void moneyMoved() override {}

 private:
  // A step of the settle: one too many is a settle that goes round in circles.
  void stepped();
  std::optional<double> settleBound() const;
  ModelMachine::Reply stopped(std::optional<double> byMs);
  void afterReply(bool unanswered);
  void hear();
  void states();
  void look();
  bool quiet() const;
  void at();
  void raiseAll();
  void owedStopEnded();
  void discards(Watcher::Command which);

  ModelMachine& machine_;
  Choices& choices_;
  Watcher& watcher_;
  MachineOperations record_;
  LeftOperation left_{record_, *this};
  bool following_ = false;
  StoppedOperation stopped_{record_, *this};
  bool windowStopOut_ = false;  // its states are raised once the window's first stop has returned
  bool windowEnded_ = false;    // its settle ended on the end the feed told it
  double lastRaisedAt_ = 0;     // the window's settle is quiet a second after it
  std::function<void(LeftOperation::UnawaitedEnd)> owedStopDone_;
  int owedStopGeneration_ = 0;  // of the left charge it was sent for
  std::optional<double> stopRefusedAt_;
  int steps_ = 0;  // of the settle under way
};

}  // namespace lumo::model
