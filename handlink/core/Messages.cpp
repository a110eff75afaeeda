/*
 * Sends commands to the access point, and turns one incoming message at a time into a result
 * letter and a "|" text. ApReadMessage does the reading: it picks the text's layout by command,
 * fetches a payload where one belongs, and sends ACK or NAK in the cases it settles itself.
 * ApSizeOfRxData runs it early and parks the outcome in a single shared slot, which ApRxManager
 * then empties; when the slot is empty, ApRxManager reads directly. Most request functions send a
 * frame and then wait for a reply header, judging success by that header's command or by its mere
 * arrival.
 */
#include "handlink/core/Messages.h"

#include <array>
#include <cstring>

#include "handlink/core/Com.h"
#include "handlink/core/Incoming.h"
#include "handlink/core/LittleEndian.h"
#include "handlink/core/Templates.h"

namespace handlink {

namespace {

constexpr uint16_t kMessageStartBudget = 10;
constexpr uint16_t kOrderPayloadBudget = 10000;
constexpr uint16_t kMovePayloadBudget = 5000;
constexpr size_t kMovePayloadRoom = 8;
constexpr size_t kSysInfoPayloadSize = 16;

// `result` has three kinds of value: kApNothingPending for an empty slot, 0 for a read ahead that
// gave no message, otherwise the message's letter.
struct Pending {
  uint16_t result = kApNothingPending;
  std::array<char, kApMessageTextSize> text{};
  uint32_t length = 0;
};

Pending& pending() {
  static Pending state;
  return state;
}

void reply(const char* tag, uint16_t command) { ApSendFrame(tag, command, 0, nullptr, 0, nullptr, 0); }

}  // namespace

// Go by the returned letter: *length is left untouched when no message starts or its command is
// unknown.
uint16_t ApReadMessage(const char* tag, uint32_t options, char* text, size_t capacity, uint32_t* length) {
  ApIncomingMessage message;
  if (!message.Next(kMessageStartBudget)) return 0;
  const ApFrameHeader& header = message.Header();
  const uint8_t* terminal = header.terminal();
  size_t at = ApFormat(text, capacity, "B|||i||", {header.bValue()});
  const auto append = [&](const char* tmpl, std::initializer_list<ApArg> args) {
    if (at < capacity) at += ApFormat(text + at, capacity - at, tmpl, args);
  };
  // The value is split for the messages that pack two numbers in it: 0x02000005 gives top 2 and
  // low 5, so a kApMsgTable text ends in "O|2|T|5|.|".
  const uint32_t value = header.value();
  const int32_t top = static_cast<int32_t>(value >> 24);
  const int32_t low = static_cast<int32_t>(value & 0xFFFF);

  switch (header.command()) {
    case kApMsgOrderT:
    case kApMsgOrderS:
    case kApMsgOrderC: {
      ApRecordTerminal(header);
      std::array<uint8_t, kApOrderPayloadMax> payload{};
      bool produced = false;
      // The payload is read before the room is tested, so its bytes are taken in even when no text
      // can be written.
      if (message.Payload(payload.data(), payload.size(), kOrderPayloadBudget) == kApRecvOk && at < capacity) {
        const uint16_t written =
            ApOrderText(options, header, payload.data(), header.length(), text + at, capacity - at);
        produced = written != 0;
        at += written;
      }
      *length = static_cast<uint32_t>(at);
      // The answer waits until the text exists: a payload that fails to arrive or contradicts its
      // own head gets a NAK and no letter.
      reply(tag, produced ? kApCmdAck : kApCmdNak);
      if (!produced) return 0;
      return header.command() == kApMsgOrderT ? 'T' : header.command() == kApMsgOrderS ? 'S' : 'C';
    }
    case kApMsgTable:
      // Recording comes first because the text takes the terminal from ApLastTerminal. No reply is
      // sent in this case.
      ApRecordTerminal(header);
      append("A|||t||O|||i||T|||l||.||", {ApLastTerminal(), top, low});
      *length = static_cast<uint32_t>(at);
      return 'V';
    case kApMsgR:
    case kApMsgU:
      append("A|||h|h|h|h|h|h||O|||i||T|||i||.||",
             {terminal[0], terminal[1], terminal[2], terminal[3], terminal[4], terminal[5], top, low});
      *length = static_cast<uint32_t>(at);
      reply(tag, kApCmdAck);
      return header.command() == kApMsgR ? 'R' : 'U';
    case kApMsgL:
      ApRecordTerminal(header);
      if (value != 0)
        append("A|||t||O|||l||.||", {ApLastTerminal(), static_cast<int32_t>(value)});
      else
        append("A|||t||.||", {ApLastTerminal()});
      *length = static_cast<uint32_t>(at);
      return value != 0 ? 'l' : 'L';
    case kApMsgMove: {
      ApRecordTerminal(header);
      std::array<uint8_t, kMovePayloadRoom> payload{};
      // A payload that arrives gets no ACK here; ApMoveFeedback can send one later with a value.
      // If it fails, a NAK goes out and 'N' is still returned, with only the B field in the text.
      if (message.Payload(payload.data(), payload.size(), kMovePayloadBudget) == kApRecvOk) {
        append("A|||h|h|h|h|h|h||O|||i||T|||i||T|||i||.||",
               {terminal[0], terminal[1], terminal[2], terminal[3], terminal[4], terminal[5], ApGet16(&payload[1]),
                ApGet16(&payload[3]), ApGet16(&payload[5])});
      } else {
        reply(tag, kApCmdNak);
      }
      *length = static_cast<uint32_t>(at);
      return 'N';
    }
    default:
      return 0;
  }
}

uint16_t ApRequestSysInfo(const char* tag, char* text, size_t capacity) {
  // Clearing must come before the request; done afterwards, it could discard the reply.
  Com_ClearRx();
  ApSendFrame(tag, kApCmdSysInfo, 0, nullptr, 0, nullptr, 0);
  ApFrameHeader header;
  if (ApAwaitReply(&header, 250) != kApRecvOk || header.length() == 0) return 0;
  std::array<uint8_t, kSysInfoPayloadSize> info{};
  if (ApRecvPayload(header, info.data(), info.size(), 1000) != kApRecvOk) return 0;
  // Six bytes are copied, so the seventh stays zero and ends the string.
  char name[7] = {};
  std::memcpy(name, info.data(), 6);
  return ApFormat(text, capacity, "b|6H||a|t||r|2#.|2#||c|i||d|C||.||",
                  {info.data() + 6, name, info[12], info[13], info[15], info[14]});
}

// The reply's command is not looked at, so a NAK counts as a reply too.
bool ApCommandReplied(uint16_t command, uint32_t value, uint16_t startBudget) {
  ApSendFrame(kApTagDefault, command, value, nullptr, 0, nullptr, 0);
  ApFrameHeader header;
  return ApAwaitReply(&header, startBudget) == kApRecvOk;
}

void ApSendCommand(const char* tag, uint16_t command, uint32_t value) {
  ApSendFrame(tag, command, value, nullptr, 0, nullptr, 0);
}

bool ApEraseDatabase(uint16_t first, uint16_t second) {
  // `second` takes the upper half of the value: first 1 and second 2 give 0x00020001.
  ApSendFrame(kApTagErase, kApCmdErase, (static_cast<uint32_t>(second) << 16) | first, nullptr, 0, nullptr, 0);
  // Each busy reply starts a new wait with the full budget, so a long erase is not cut off while
  // busy replies keep coming. Silence or any other command ends it with false.
  for (;;) {
    ApFrameHeader header;
    if (ApAwaitReply(&header, 4000) != kApRecvOk) return false;
    if (header.command() == kApCmdAck) return true;
    if (header.command() != kApCmdBusy) return false;
  }
}

bool ApSetDateClock(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e) {
  // Five fields of two digits make ten characters, plus the zero byte, which is not sent.
  char digits[11];
  const uint16_t length = ApFormat(digits, sizeof digits, "|2#|2#|2#|2#|2#", {a, b, c, d, e});
  ApSendFrame(kApTagHost, kApCmdDateClock, 0, reinterpret_cast<const uint8_t*>(digits), length, nullptr, 0);
  ApFrameHeader header;
  return ApAwaitReply(&header, 1000) == kApRecvOk && header.command() == kApCmdAck;
}

uint16_t ApMoveFeedback(uint16_t value) {
  // 0 and 100 to 103 go out as the value of an ACK; 99 or 104, for example, comes back unsent.
  if (value != 0 && (value < 100 || value > 103)) return value;
  ApSendCommand(kApTagDefault, kApCmdAck, value);
  return 0;
}

uint16_t ApSizeOfRxData(uint32_t options) {
  Pending& state = pending();
  // A message read ahead and not yet handed over stays: reading another now
  // would lose it.
  if (state.result != kApNothingPending && state.result != 0) return static_cast<uint16_t>(state.length);
  state.result = ApReadMessage(kApTagDefault, options, state.text.data(), state.text.size(), &state.length);
  return state.result == 0 ? kApNothingPending : static_cast<uint16_t>(state.length);
}

uint16_t ApRxManager(uint32_t options, char* text, uint32_t* length) {
  Pending& state = pending();
  if (state.result == kApNothingPending) return ApReadMessage(kApTagDefault, options, text, kApMessageTextSize, length);
  std::memcpy(text, state.text.data(), state.length);
  *length = state.length;
  const uint16_t result = state.result;
  // Without this reset the next call would hand over the same message again instead of reading a
  // new one.
  state.length = 0;
  state.result = kApNothingPending;
  return result;
}

void ApForgetPending() { pending() = Pending{}; }

}  // namespace handlink
