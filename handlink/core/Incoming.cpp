/*
 * Separates replies from terminal messages that arrive in between. ApAwaitReply moves each
 * terminal message into a shared queue until another kind of header or a failure comes.
 * ApIncomingMessage::Next empties that queue, oldest first, before it reads the line, and Payload
 * then takes its bytes from the same source as the header. Next must therefore have returned true
 * before Header or Payload is used.
 */
#include "handlink/core/Incoming.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/debugout/DebugOut.h"

namespace handlink {

namespace {

// Room for the largest terminal payload (an order), and for the messages kept
// while a command waits: more than a few would mean a terminal repeating
// itself, and the oldest is then let go.
constexpr size_t kKeptPayloadRoom = 1570;
constexpr size_t kKeptMessagesMax = 16;
constexpr uint16_t kKeptPayloadBudget = 10000;

struct KeptMessage {
  ApFrameHeader header;
  std::vector<uint8_t> payload;
  int payloadResult = kApRecvOk;
};

std::deque<KeptMessage>& kept() {
  static std::deque<KeptMessage> messages;
  return messages;
}

void keep(const ApFrameHeader& header) {
  KeptMessage message;
  message.header = header;
  // The payload has to be read now: its bytes are next on the line, and the following header hunt
  // would otherwise search them for a start byte. A failed read is kept too, with its result.
  if (header.length() != 0) {
    message.payload.resize(kKeptPayloadRoom);
    message.payloadResult = ApRecvPayload(header, message.payload.data(), message.payload.size(), kKeptPayloadBudget);
    message.payload.resize(std::min<size_t>(header.length(), kKeptPayloadRoom));
  }
  if (kept().size() == kKeptMessagesMax) {
    char line[96];
    std::snprintf(line, sizeof line, "HandLink: terminal message 0x%X dropped: too many kept while waiting for a reply",
                  kept().front().header.command());
    platform::debugout::write(line);
    kept().pop_front();
  }
  kept().push_back(std::move(message));
}

}  // namespace

// The high byte alone decides: 0x8A4 is a terminal message, 0x9A4 is not.
bool ApIsTerminalMessage(uint16_t command) { return (command & 0xFF00) == 0x0800; }

int ApAwaitReply(ApFrameHeader* header, uint16_t startBudget) {
  for (;;) {
    // Each pass gets the full start budget again, so terminal messages lengthen the total wait.
    const int result = ApRecvHeader(header, startBudget);
    if (result != kApRecvOk || !ApIsTerminalMessage(header->command())) return result;
    keep(*header);
  }
}

bool ApIncomingMessage::Next(uint16_t startBudget) {
  if (!kept().empty()) {
    KeptMessage& message = kept().front();
    header_ = message.header;
    payload_ = std::move(message.payload);
    payloadResult_ = message.payloadResult;
    kept_ = true;
    kept().pop_front();
    return true;
  }
  kept_ = false;
  return ApRecvHeader(&header_, startBudget) == kApRecvOk;
}

int ApIncomingMessage::Payload(uint8_t* buffer, size_t capacity, uint16_t budget) {
  if (!kept_) return ApRecvPayload(header_, buffer, capacity, budget);
  // The read took place when the message was kept, so its failure is reported only here, and the
  // budget plays no part.
  if (payloadResult_ != kApRecvOk) return payloadResult_;
  if (payload_.size() > capacity) return kApRecvTooLong;
  if (!payload_.empty()) std::memcpy(buffer, payload_.data(), payload_.size());
  return kApRecvOk;
}

void ApDropKeptMessages() { kept().clear(); }

}  // namespace handlink
