#pragma once
// What the library exchanges with the access point besides the menu, the dump
// and the journal: its own commands and the replies it waits for, and the
// terminals' messages, which it reads, answers and hands over as a result
// letter and a text of "|" fields.
#include <cstddef>
#include <cstdint>

#include "handlink/core/OrderPayload.h"

namespace handlink {

// Commands.
enum ApCommand : uint16_t {
  kApCmdOrder = 2,
  kApCmdTableList = 4,
  kApCmdAck = 6,
  kApCmdNak = 21,
  kApCmdBusy = 22,
  kApCmdSysInfo = 128,
  kApCmdMenu = 129,
  kApCmdVisibleOn = 130,
  kApCmdVisibleOff = 131,
  kApCmdDump = 132,
  kApCmdErase = 133,
  kApCmdJournalStart = 134,
  kApCmdDateClock = 135,
  kApCmdJournalDone = 136,
  kApCmdRadio = 137,
  kApMsgOrderT = 0x802,
  kApMsgTable = 0x803,
  kApMsgOrderS = 0x805,
  kApMsgR = 0x808,
  kApMsgOrderC = 0x809,
  kApMsgL = 0x883,
  kApMsgU = 0x884,
  kApMsgMove = 0x885,
};

// Room of a message text, its zero byte included: enough for the longest
// order a terminal can send. The caller's buffer for a message holds as much.
inline constexpr size_t kApMessageTextSize = 4608;
static_assert(kApMessageTextSize >= 4 + kApOrderTextMax);
// Room of the system-information text.
inline constexpr size_t kApSysInfoTextSize = 40;

// Reads at most one message and answers it; gives its result letter (0 when
// none). The text goes to `text` (room `capacity`), its length to *length.
uint16_t ApReadMessage(const char* tag, uint32_t options, char* text, size_t capacity, uint32_t* length);

// Asks for the system information; gives the text's length, 0 on failure.
uint16_t ApRequestSysInfo(const char* tag, char* text, size_t capacity);

// Sends a command without payload and waits for any reply header; true when
// one came.
bool ApCommandReplied(uint16_t command, uint32_t value, uint16_t startBudget);
// Sends a command without payload and waits for nothing.
void ApSendCommand(const char* tag, uint16_t command, uint32_t value);

bool ApEraseDatabase(uint16_t first, uint16_t second);
bool ApSetDateClock(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t e);
// The move feedback; 0 when sent, the value when refused.
uint16_t ApMoveFeedback(uint16_t value);

// The message read ahead by ApSizeOfRxData and handed over by ApRxManager.
inline constexpr uint16_t kApNothingPending = 0xFFFF;
uint16_t ApSizeOfRxData(uint32_t options);
uint16_t ApRxManager(uint32_t options, char* text, uint32_t* length);
void ApForgetPending();

}  // namespace handlink
