#pragma once
// What a TWarden object knows of its connection and its machine, shared by
// the command execution and the decoder of what arrives.
#include <array>
#include <cstdint>
#include <string>

#include "cashclient/core/CommandSlots.h"
#include "cashclient/core/EventQueue.h"
#include "cashclient/core/PropertyMirror.h"

namespace tw {

struct EngineState {
  EngineState() { EstatComanda.fill(Lliure); }

  StatusSlots EstatComanda;
  ReplyRecords RespostaComanda;
  std::uint8_t State = 0;     // machine state last pushed (event 106)
  bool SocketTancat = false;  // the link ended: peer close, socket error, refusal or Terminate
  std::int32_t SecuritySeed = 0;
  std::string BufferFitxer = std::string(1, '\0');  // the file the controller pulls
  EventQueue CuaEvents;
  std::uint64_t EventsRead = 0;  // every event that joined CuaEvents
  // EventsRead as the reply each command waits for was read: the events
  // read before that reply, and only those, came before it on the link.
  std::array<std::uint64_t, wire::kCommandCodeCount> ReadAtReply{};
  std::int16_t NivellEspera = 0;  // reply waits in progress
  PropertyMirror Properties;
};

}  // namespace tw
