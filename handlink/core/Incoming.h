#pragma once
// Frames that arrive from the access point. While the library waits for the
// reply to one of its own commands, a terminal's message may come first: it is
// not taken as the reply but kept, whole, for the point-of-sale program's next
// read, which takes the kept messages before it reads the line.
#include <cstdint>
#include <vector>

#include "handlink/core/Frame.h"

namespace handlink {

// Commands 0x800 to 0x8FF come from the terminals.
bool ApIsTerminalMessage(uint16_t command);

// Waits for the reply header to a command (result of ApRecvHeader); terminal
// messages read on the way are kept with their payloads.
int ApAwaitReply(ApFrameHeader* header, uint16_t startBudget);

// One incoming message: its header and where its payload comes from.
class ApIncomingMessage {
 public:
  // The next message: a kept one, or the next header on the line (read with
  // the start budget). False with nothing to read.
  bool Next(uint16_t startBudget);
  const ApFrameHeader& Header() const { return header_; }
  // The payload into `buffer` (result of ApRecvPayload).
  int Payload(uint8_t* buffer, size_t capacity, uint16_t budget);

 private:
  ApFrameHeader header_;
  bool kept_ = false;
  std::vector<uint8_t> payload_;
  int payloadResult_ = kApRecvOk;
};

// Forgets the kept messages (the port closed).
void ApDropKeptMessages();

}  // namespace handlink
