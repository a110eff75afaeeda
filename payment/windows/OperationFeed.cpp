/*
 * Receives the client's events, has the shared operation record judge whose they are, and emits
 * again only those of our own operations. Each receiver first updates the record through own_ and
 * emits afterwards, so a follower that asks the record sees the event already placed. Followers
 * attach through follow, which filters by operation serial. Ends that no event announces come in
 * through restSeen and answered, or from a state change that loses the link.
 */
#include "payment/windows/OperationFeed.h"

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/MachineOperations.h"
#include "payment/windows/QuietLink.h"

namespace lumo {

namespace {

// Each handler, when given, for the events of the followed operations.
template <class Signal, class Handler>
void followOne(std::vector<QMetaObject::Connection>& connections, OperationFeed* feed, Signal signal, QObject* context,
               const std::function<bool()>& followed, Handler handler) {
  // A handler left out makes no connection, so the returned list holds only the ones given.
  if (!handler) return;
  connections.push_back(QObject::connect(feed, signal, context, [followed, handler](auto... args) {
    // Tested at each event, not when connecting: a follower of the next operation starts to hear
    // once that one becomes current. The arguments go on unchanged.
    if (followed()) handler(args...);
  }));
}

}  // namespace

OperationFeed::OperationFeed(tw::_TWarden& TW, DadesGlobals& DG) : TW_(TW), DG_(DG), record_(DG.operations) {
  using W = tw::_TWarden;
  // ValueIN, ValueOUT and ValueToCashBox are also the names of methods.
  using ValueEvent = void (W::*)(std::int32_t, std::int32_t, std::uint8_t);
  // Named locally for the lambdas; both the record and the client must outlive the connections,
  // which the destructor cuts.
  MachineOperations* const r = &record_;
  tw::_TWarden* const client = &TW;
  connections_ = {
      QObject::connect(&TW, static_cast<ValueEvent>(&W::ValueIN), this,
                       [this, r, client](std::int32_t value, std::int32_t target, std::uint8_t op) {
                         // The counts of events raised and read go into the record before own_,
                         // which works on the same record, judges this event.
                         r->raising(client->eventsRaised(), client->eventsRead());
                         if (own_.valueIn(value, target, op)) emit ownValueIn(value, target, op);
                       }),
      QObject::connect(&TW, static_cast<ValueEvent>(&W::ValueOUT), this,
                       [this, r, client](std::int32_t value, std::int32_t target, std::uint8_t op) {
                         r->raising(client->eventsRaised(), client->eventsRead());
                         if (own_.valueOut(value, target, op)) emit ownValueOut(value, target, op);
                       }),
      QObject::connect(&TW, static_cast<ValueEvent>(&W::ValueToCashBox), this,
                       [this, r, client](std::int32_t value, std::int32_t target, std::uint8_t op) {
                         r->raising(client->eventsRaised(), client->eventsRead());
                         // The target plays no part in the decision, but is still handed to the
                         // followers.
                         if (own_.toCashBox(value, op)) emit ownToCashBox(value, target, op);
                       }),
      QObject::connect(&TW, &W::ProcessInterrupted, this,
                       [this](std::uint8_t state, std::int32_t value, std::int32_t target, std::uint8_t op) {
                         if (own_.interrupted(op)) emit ownInterrupted(state, value, target, op);
                       }),
      QObject::connect(&TW, &W::Disabled, this,
                       [this, r, client](std::int32_t error, const std::string& text, std::int32_t value,
                                         std::int32_t target, std::uint8_t state, std::uint8_t op) {
                         r->raising(client->eventsRaised(), client->eventsRead());
                         if (own_.end(error, text, value, target, op))
                           emit ownEnd(error, text, value, target, state, op);
                       }),
      QObject::connect(&TW, &W::StateChange, this,
                       [this, r, client](std::uint8_t state, std::uint8_t) {
                         r->raising(client->eventsRaised(), client->eventsRead());
                         // Only a state that own_ takes as ending the current operation is passed
                         // on, and then as a lost link.
                         if (own_.state(state)) emit ownEndedUnheard(MachineOperations::Ending::LinkLost);
                       }),
  };
  // Published last, with the receivers already connected.
  DG_.feed = this;
}

OperationFeed::~OperationFeed() {
  // QObject's own destructor would cut these only after own_ had been destroyed.
  for (const auto& connection : connections_) QObject::disconnect(connection);
  // If another feed has taken over the data model meanwhile, its pointer is left alone.
  if (DG_.feed == this) DG_.feed = nullptr;
}

void OperationFeed::restSeen() {
  // The record decides: when it does not accept the end, nothing is emitted, so followers are not
  // told twice.
  if (record_.endedAtRest()) emit ownEndedUnheard(MachineOperations::Ending::AtRest);
}

bool OperationFeed::answered() {
  // The order matters: endedAtRest writes the end into the record, so it may run only once
  // endedUnheard has confirmed it.
  if (!endedUnheard(TW_, record_) || !record_.endedAtRest()) return false;
  emit ownEndedUnheard(MachineOperations::Ending::AtRest);
  return true;
}

bool OperationFeed::followed(std::uint64_t first) const {
  const MachineOperations::Operation* current = record_.current();
  // With first at 7, operations 7 and 8 are followed and 6 is not. Between operations nothing is.
  return current && current->serial >= first;
}

std::vector<QMetaObject::Connection> OperationFeed::follow(From from, QObject* context, Handlers handlers) {
  const MachineOperations::Operation* current = record_.current();
  // Asking for the current operation when there is none falls back to the next one. The serial is
  // fixed here, so later operations are heard too until the connections are released.
  const std::uint64_t first = from == From::Current && current ? current->serial : record_.nextSerial();
  const std::function<bool()> followed = [this, first] { return this->followed(first); };
  std::vector<QMetaObject::Connection> connections;
  followOne(connections, this, &OperationFeed::ownValueIn, context, followed, std::move(handlers.valueIn));
  followOne(connections, this, &OperationFeed::ownValueOut, context, followed, std::move(handlers.valueOut));
  followOne(connections, this, &OperationFeed::ownToCashBox, context, followed, std::move(handlers.toCashBox));
  followOne(connections, this, &OperationFeed::ownInterrupted, context, followed, std::move(handlers.interrupted));
  followOne(connections, this, &OperationFeed::ownEnd, context, followed, std::move(handlers.end));
  // The link's loss ends every follower's wait, its operation begun or not.
  if (handlers.endedUnheard)
    connections.push_back(
        QObject::connect(this, &OperationFeed::ownEndedUnheard, context,
                         [followed, handler = std::move(handlers.endedUnheard)](MachineOperations::Ending how) {
                           // An end at rest still passes the serial filter; only the lost link
                           // goes round it.
                           if (how == MachineOperations::Ending::LinkLost || followed()) handler(how);
                         }));
  return connections;
}

}  // namespace lumo
