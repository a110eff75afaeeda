#pragma once
// The machine a left operation meets through the payment object's client
// (LeftOperation::Machine): its reads and discards by number as any of the
// payment object's asks them (ClientReads.h), the window's stop, the box,
// the messages pumped while it waits, and the client's states and the left
// operation's words as the feed hands them on. A money window's settle
// meets it as a SettleMachine, its stop the window's own.
#include <functional>
#include <utility>

#include "payment/screens/LeftOperation.h"
#include "payment/windows/ClientReads.h"
#include "payment/windows/EventBindings.h"

namespace lumo {

class ClientMachine : public LeftOperation::Machine, public ClientReads {
 public:
  // `stop` sends the stop, stopMachineOperation when none is given.
  explicit ClientMachine(DadesGlobals& DG, std::function<bool()> stop = {}) : ClientReads(DG), stop_(std::move(stop)) {}

  bool eventsQueued() const override;
  double nowMs() const override;
  void follow(LeftOperation& left) override;
  void unfollow() override { watch_.release(); }
  bool stop(double byMs) override;
  bool sendUnawaited(LeftOperation::Unawaited command, std::function<void(LeftOperation::UnawaitedEnd)> done) override;
  void wait() override;
  void tellBalance(std::int32_t figure) override;
  void restSeen() override;
  void moneyMoved() override;

 private:
  std::function<bool()> stop_;
  EventBindings watch_;
};

}  // namespace lumo
