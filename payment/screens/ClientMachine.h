#pragma once
// The machine a left operation meets through the payment object's client
// (LeftOperation::Machine): the window's stop and the discards, the balance
// read and the box, the messages pumped while it waits, and the client's
// states and the left operation's words as the feed hands them on.
#include "payment/screens/LeftOperation.h"
#include "payment/windows/EventBindings.h"

namespace lumo {

class DadesGlobals;

class ClientMachine : public LeftOperation::Machine {
 public:
  explicit ClientMachine(DadesGlobals& DG) : DG_(DG) {}

  std::uint8_t state() const override;
  bool eventsQueued() const override;
  double nowMs() const override;
  void follow(LeftOperation& left) override;
  void unfollow() override { watch_.release(); }
  bool readBalance(std::uint8_t number, std::int32_t& balance) override;
  bool stop(double byMs) override;
  void discard(std::uint8_t number) override;
  bool sendUnawaited(LeftOperation::Unawaited command, std::function<void(LeftOperation::UnawaitedEnd)> done) override;
  void wait() override;
  void tellBalance(std::int32_t figure) override;
  void restSeen() override;
  void moneyMoved() override;

 private:
  DadesGlobals& DG_;
  EventBindings watch_;
};

}  // namespace lumo
