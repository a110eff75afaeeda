#pragma once
// Everything the controller sends passes through here: complete frames are
// taken out of what the socket received and acted upon (handshake, command
// replies into their records and slots, events queued or raised at once,
// property snapshots, the controller's file requests). A frame that cannot be
// decoded is abandoned where it failed and reported as a Disabled event.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cashclient/core/EngineState.h"
#include "cashclient/core/EventRaiser.h"

namespace tw {

// What the decoder needs from the object around it.
class DecoderHost {
 public:
  virtual ~DecoderHost() = default;
  virtual std::string_view received() const = 0;  // bytes not taken yet
  virtual void consume(std::size_t count) = 0;
  virtual bool connected() const = 0;
  virtual void send(std::string_view bytes) = 0;
  virtual void closeSocket() = 0;
  virtual void assignError(std::int32_t code) = 0;
  // The whole file the controller asks for, when this object may hand it
  // out and it can be read and is not empty.
  virtual bool loadRequestedFile(const std::string& path, std::string& bytes) = 0;
  // Starts (or restarts) the event timer at 50 ms.
  virtual void armEventTimer() = 0;
};

class FrameDecoder {
 public:
  FrameDecoder(EngineState& state, DecoderHost& host, EventRaiser& raiser) : st_(state), host_(host), raiser_(raiser) {}

  // The socket's DataArrival: reads every complete frame, stopping early at
  // a taken text that is no frame (what follows waits for the next arrival).
  void DataArrival();

 private:
  EngineState& st_;
  DecoderHost& host_;
  EventRaiser& raiser_;

  bool ExtreureTrama(std::string& body);
  void decode(const std::string& body);
  void reply(int code, const std::vector<std::string>& f, const std::string& body);
  void queue(int code, const std::vector<std::string>& f);
  void CarregarFitxer(const std::string& path);
  void EnviarBloc(std::int32_t offset);
};

}  // namespace tw
