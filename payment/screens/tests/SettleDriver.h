#pragma once
// The part the payment object plays over the real client (OperationFeed,
// OperationWindow's own settle and LeftOperation), played over the model
// machine: it feeds the record of the machine's operations with what the
// client raises, stops the charge as its window does when it stops it,
// sends the stop owed between calls, and at each call makes a settle from
// the record and carries out its steps, one command or one wait each,
// telling it every state the client raises and the operation's own words. Whatever reaches
// the machine, and whatever the client raises, is shown to a `Watcher`,
// which judges it.
#include <cstdint>
#include <optional>

#include "payment/core/MachineOperations.h"
#include "payment/core/Settle.h"
#include "payment/screens/tests/ModelMachine.h"
#include "payment/screens/tests/ModelSearch.h"

namespace lumo::model {

class Watcher {
 public:
  // StopDiscard: the discards that follow an accepted stop; Discard: the
  // settle's own, with OnErrorDiscard.
  enum class Command : std::uint8_t { Read, Stop, Reset, StopDiscard, Discard, Wait };
  virtual ~Watcher() = default;
  virtual void sending(Command command) = 0;
  virtual void replied(Command command, ModelMachine::Reply reply) = 0;
  virtual void raised(const Frame& frame, MachineOperations::Whose whose) = 0;
  // The balance read's reply reported `took`.
  virtual void read(std::int32_t took) = 0;
  // The balance box comes up showing `figure`.
  virtual void shown(std::int32_t figure) = 0;
};

// Feeds the record one frame the client raised, as OperationFeed does, and
// says whose it is as the record then tells it: the feed hands the windows
// and LeftOperation only the frames of their own operation.
MachineOperations::Whose feed(MachineOperations& record, const Frame& frame);

class SettleDriver {
 public:
  // The window left its charge with `told` in (its number told by a ValueIN
  // when `numbered`), the machine standing stopped.
  SettleDriver(ModelMachine& machine, Choices& choices, Watcher& watcher, bool numbered, std::int32_t told);

  void hash(Hash& h) const;

  // Between calls, one of what may come: true when it is the next call,
  // which begins the settle; then `step` until it is over.
  bool betweenCalls();
  void begin(bool discard);
  // The window stops its charge (its stop, and the discards once accepted)
  // and settles it: the window's own settle, in place of the call's.
  void beginStopped();
  // The window returned with the charge unended: whether the machine still
  // holds it for the next call to settle (read as LeftOperation reads it).
  bool leftForTheNextCall();
  void step();
  // The call returns: its settle is gone, the record stays.
  void end();
  bool over() const { return settle_ && settle_->over(); }
  Settle::State state() const { return settle_->state(); }
  const MachineOperations& record() const { return record_; }

 private:
  void carryOut();
  // The settle is over with the charge ended: the record takes it as ended
  // at rest when its end was not heard.
  void ended();
  void afterReply(bool unanswered);
  void hear();
  void states();
  void look();
  bool quiet() const;
  void at();
  void raiseAll();
  void owedStopEnded();
  void discards(Watcher::Command which);
  void wait();

  ModelMachine& machine_;
  Choices& choices_;
  Watcher& watcher_;
  MachineOperations record_;
  std::optional<Settle> settle_;  // during a call
  Settle::Kind kind_ = Settle::Kind::Left;
  double lastRaisedAt_ = 0;  // the window's settle is quiet a second after it
  bool owedStop_ = false;
  double lastWord_ = 0;  // of what it told the settle: for the next time the settle may act
  std::optional<double> stopRefusedAt_;
};

}  // namespace lumo::model
