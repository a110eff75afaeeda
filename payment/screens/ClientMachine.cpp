/*
 * Passes the requests of a left operation on to the payment object's client and feed, and hands
 * their events back to it. Between follow() and unfollow() the bindings in watch_ call straight
 * into the followed operation; the other methods only forward.
 */
#include "payment/screens/ClientMachine.h"

#include <utility>

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/screens/OperationWindow.h"
#include "payment/windows/FondoEspera.h"
#include "payment/windows/OperationFeed.h"
#include "platform/clock/Clock.h"
#include "platform/forms/Wait.h"

namespace lumo {

namespace {

// The client raises what it read every 50 ms while nothing waits.
constexpr int kSliceMs = 50;

}  // namespace

bool ClientMachine::eventsQueued() const { return DG_.TW->eventsQueued(); }

double ClientMachine::nowMs() const { return platform::clock::monotonicMs(); }

// The handlers hold `left` by reference, so unfollow() must come before it is destroyed.
void ClientMachine::follow(LeftOperation& left) {
  watch_ = {QObject::connect(DG_.TW, &tw::_TWarden::StateChange,
                             [&left](std::uint8_t CurrentState, std::uint8_t) { left.stateChanged(CurrentState); })};
  watch_.add(DG_.feed->follow(OperationFeed::From::Current, DG_.TW,
                              {.valueIn = [&left](auto...) { left.heardIn(); },
                               .valueOut = [&left](auto...) { left.heardOut(); },
                               .end = [&left](auto...) { left.heardEnd(); },
                               .endedUnheard = [&left](MachineOperations::Ending how) { left.endedUnheard(how); }}));
}

bool ClientMachine::stop(double byMs) {
  // Has to stay a named local: it bounds the client's waits until the stop, the window's own or
  // the default, has returned.
  const WaitsEndBy bound(*DG_.TW, byMs);
  return stop_ ? stop_() : stopMachineOperation(*DG_.TW);
}

bool ClientMachine::sendUnawaited(LeftOperation::Unawaited command,
                                  std::function<void(LeftOperation::UnawaitedEnd)> done) {
  return DG_.TW->sendUnawaited(command, std::move(done));
}

void ClientMachine::wait() { platform::forms::waitForMessages(kSliceMs); }

// The qualification is needed, as inside the class the plain name finds this member, which takes
// no DG.
void ClientMachine::tellBalance(std::int32_t figure) { lumo::tellBalance(DG_, figure); }

void ClientMachine::restSeen() { DG_.feed->restSeen(); }

void ClientMachine::moneyMoved() { DG_.refreshAfterMoneyMoved(); }

}  // namespace lumo
