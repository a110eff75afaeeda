#include "payment/windows/OperationFeed.h"

#include "cashclient/TWardenInterface.h"
#include "payment/core/MachineOperations.h"

namespace lumo {

OperationFeed::OperationFeed(tw::_TWarden& TW, MachineOperations& record) {
  using W = tw::_TWarden;
  // ValueIN, ValueOUT and ValueToCashBox are also the names of methods.
  using ValueEvent = void (W::*)(std::int32_t, std::int32_t, std::uint8_t);
  MachineOperations* const r = &record;
  tw::_TWarden* const client = &TW;
  connections_ = {
      QObject::connect(&TW, static_cast<ValueEvent>(&W::ValueIN),
                       [r, client](std::int32_t value, std::int32_t, std::uint8_t op) {
                         r->raising(client->eventsRaised(), client->eventsRead());
                         r->valueIn(value, op);
                       }),
      QObject::connect(&TW, static_cast<ValueEvent>(&W::ValueOUT),
                       [r, client](std::int32_t value, std::int32_t, std::uint8_t op) {
                         r->raising(client->eventsRaised(), client->eventsRead());
                         r->valueOut(value, op);
                       }),
      QObject::connect(&TW, static_cast<ValueEvent>(&W::ValueToCashBox),
                       [r, client](std::int32_t value, std::int32_t, std::uint8_t op) {
                         r->raising(client->eventsRaised(), client->eventsRead());
                         r->toCashBox(value, op);
                       }),
      QObject::connect(&TW, &W::Disabled,
                       [r, client](std::int32_t error, const std::string&, std::int32_t value, std::int32_t,
                                   std::uint8_t, std::uint8_t op) {
                         r->raising(client->eventsRaised(), client->eventsRead());
                         r->end(error, value, op);
                       }),
      QObject::connect(&TW, &W::StateChange,
                       [r, client](std::uint8_t state, std::uint8_t) {
                         r->raising(client->eventsRaised(), client->eventsRead());
                         r->state(state);
                       }),
  };
}

}  // namespace lumo
