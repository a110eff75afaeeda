// The 34 exports: thin wrappers that pass their arguments to the operation of
// their layer (with the ordinary destination tag) and narrow the result.
#include "handlink/HandLink.h"

#include <array>
#include <cstring>

#include "handlink/core/ApString.h"
#include "handlink/core/Com.h"
#include "handlink/core/Frame.h"
#include "handlink/core/Incoming.h"
#include "handlink/core/Journal.h"
#include "handlink/core/Library.h"
#include "handlink/core/MemoryDump.h"
#include "handlink/core/MenuDatabase.h"
#include "handlink/core/MenuTransfer.h"
#include "handlink/core/Messages.h"

using namespace handlink;

namespace {

// The library's load and unload are the process attach and detach.
__attribute__((constructor)) void attach() { ApProcessAttach(); }

// Runs when the library is unloaded or the process ends, as the counterpart of attach().
__attribute__((destructor)) void detach() { ApProcessDetach(); }

// Tests the reference before the address it holds, so a null reference is not read through. The
// type is deduced, which lets text and byte buffers share the check.
template <typename T>
bool valid(T** reference) {
  return reference && *reference;
}

constexpr size_t kOpenSysInfoRoom = 100;

// Shared by Dll_CloseSerial and the failure paths of Dll_OpenSerial. The kept messages are dropped
// even when no port was closed, so that none from an old connection is handed out later.
bool closePort() {
  _CBufferedDevice* channel = ApChannel();
  const bool closed = channel && channel->ClosePort();
  ApDropKeptMessages();
  return closed;
}

// A missing channel counts as failed; the order of the two tests keeps HasFailed() from being
// called on null.
bool channelFailed() { return !ApChannel() || ApChannel()->HasFailed(); }

// The letter travels as the command's number, so 'E' is sent as 69. The result is 0 whatever
// happens on the line.
int32_t tableReply(char value) {
  ApSendCommand(kApTagDefault, kApCmdOrder, static_cast<uint32_t>(value));
  return 0;
}

}  // namespace

extern "C" {

// Narrowing to 16 unsigned bits keeps the result between 0 and 65535, so it can't turn negative.
int32_t Dll_CheckDataIn(void) { return static_cast<uint16_t>(Com_RxCount()); }

int32_t Dll_CleanDataIn(void) {
  Com_ClearRx();
  return 1;
}

int32_t Dll_CloseSerial(void) { return closePort() ? 1 : 0; }

int32_t Dll_DisabledVisibleMode(void) { return ApCommandReplied(kApCmdVisibleOff, 0, 2000) ? 1 : 0; }

int32_t Dll_EnabledVisibleMode(void) { return ApCommandReplied(kApCmdVisibleOn, 0, 1000) ? 1 : 0; }

int32_t Dll_EJDownLoadOk(void) { return ApEJDownLoadOk(); }

int32_t Dll_EraseDB(int32_t first, int32_t second) {
  return ApEraseDatabase(static_cast<uint16_t>(first), static_cast<uint16_t>(second)) ? 1 : 0;
}

int32_t Dll_FeedBackForMoveTbl(int32_t value) { return ApMoveFeedback(static_cast<uint16_t>(value)); }

int32_t Dll_FeedBackForRound(int32_t accepted) {
  ApSendCommand(kApTagDefault, accepted ? kApCmdAck : kApCmdNak, 0);
  return 0;
}

int32_t Dll_GetDllVersion(char** text) {
  if (!valid(text)) return 0;
  std::memcpy(*text, kApVersionText, std::strlen(kApVersionText) + 1);
  return static_cast<int32_t>(std::strlen(kApVersionText));
}

int32_t Dll_GetEJData(void) { return ApGetEJData(); }

// The result is 0 for a copy and for a refused reference alike, so a caller can't tell the two
// apart by it.
int32_t Dll_GetLastConnectedKEVO(char** text) {
  if (!valid(text)) return 0;
  std::memcpy(*text, ApLastTerminal(), kApTerminalDigits);
  return 0;
}

int32_t Dll_GetMenuLayer(char** fileName) { return valid(fileName) ? ApGetMenuLayer(*fileName) : 0; }

int32_t Dll_InitPort(int32_t baud, int32_t parity, int32_t dataBits, int32_t stopBits) {
  return Com_SetLine(static_cast<uint32_t>(baud), static_cast<uint8_t>(parity), static_cast<uint8_t>(dataBits),
                     static_cast<uint8_t>(stopBits))
             ? 1
             : 0;
}

int32_t Dll_MemoryDump(const char* fileName) { return ApMemoryDump(fileName); }

int32_t Dll_OpenDataBase(char** fileName) { return valid(fileName) ? ApOpenDataBase(*fileName) : 0; }

// Ready means three things: the port opens, the access point answers with its system information,
// and the number behind "|c" in that text is 0. With "|c0" the result is 1; with "|c3", or with no
// "|c" at all, the port is closed again and the result is -1.
int32_t Dll_OpenSerial(int32_t port) {
  _CBufferedDevice* channel = ApChannel();
  if (!channel || !channel->OpenPort(static_cast<uint32_t>(port))) return 0;
  std::array<char, kOpenSysInfoRoom> info{};
  // The line has to be set before the request, or the two sides might not talk at the same speed.
  // When the settings fail, the request is not sent.
  if (!Com_SetLine(38400, 0, 8, 1) || ApRequestSysInfo(kApTagDefault, info.data(), info.size()) == 0) {
    closePort();
    return 0;
  }
  ApString text;
  text.Assign(info.data());
  const uint16_t at = text.Find("|c", 0);
  // kNotFound is tested first, since adding 2 to it would give a position that means nothing.
  // Adding 2 to a real position steps over "|c" to the number.
  if (at == ApString::kNotFound || text.ParseDecimal(static_cast<uint16_t>(at + 2), nullptr) != 0) {
    closePort();
    return -1;
  }
  return 1;
}

// Takes the whole count or nothing: with 3 bytes waiting and a count of 5 the result is 0 and the
// 3 stay in the ring. A count of 0 or less is a success that leaves the buffer alone.
int32_t Dll_Receive(uint8_t** bytes, int32_t count) {
  if (!valid(bytes)) return 0;
  if (count <= 0) return 1;
  if (Com_RxCount() < static_cast<uint32_t>(count)) return 0;
  for (int32_t i = 0; i < count; ++i) (*bytes)[i] = Com_ReadByte();
  return 1;
}

int32_t Dll_ReqSysInfo(char** text) {
  if (!valid(text)) return 0;
  return static_cast<uint8_t>(ApRequestSysInfo(kApTagDefault, *text, kApSysInfoTextSize));
}

// The length works both ways: the caller's value goes into ApRxManager, and what comes back
// replaces it, even when the letter is 0. It therefore has to be set before each call.
int32_t Dll_RxManager(int32_t options, char** text, int32_t* length) {
  if (!valid(text) || !length) return 0;
  uint32_t handed = static_cast<uint32_t>(*length);
  const uint16_t letter = ApRxManager(static_cast<uint32_t>(options), *text, &handed);
  *length = static_cast<int32_t>(handed);
  return letter;
}

int32_t Dll_Send(uint8_t** bytes, int32_t count) {
  if (!valid(bytes) || channelFailed()) return 0;
  // The write takes a 16-bit length, so a larger count is cut to 65535; a plain cast would turn
  // 65536 into 0. A count of 0 or less writes nothing and still gives 1.
  if (count > 0) Com_WriteBytes(*bytes, static_cast<uint16_t>(std::min<int32_t>(count, 0xFFFF)));
  return 1;
}

int32_t Dll_SendDataBase(void) { return ApSendDataBase(kApTagDefault); }

int32_t Dll_SendEmptyTbl(void) { return tableReply('E'); }

int32_t Dll_SendLockTbl(void) { return tableReply('L'); }

int32_t Dll_SendMenuLayer(void) { return ApSendMenuLayer(kApTagDefault); }

int32_t Dll_SendOrder(char** orderText) { return valid(orderText) ? ApSendOrder(kApTagDefault, *orderText) : 0; }

int32_t Dll_SendOutOfRangeTbl(void) { return tableReply('N'); }

int32_t Dll_SendPrivateTbl(void) { return tableReply('O'); }

// The result is 0 whether the list was sent or the reference refused.
int32_t Dll_SendTblList(char** listText) {
  if (valid(listText)) ApSendTableList(kApTagDefault, *listText);
  return 0;
}

// The alias after this function names it as text, so both must stay in this file with C linkage,
// and a new name here has to be repeated there.
int32_t Dll_SetRadioState(int32_t state) {
  return ApCommandReplied(kApCmdRadio, static_cast<uint8_t>(state), 1000) ? 1 : 0;
}

// One entry point under two names.
int32_t Dll_SetBlueToothState(int32_t state) __attribute__((alias("Dll_SetRadioState")));

// Each number is cut to its low 8 bits, so a four-digit year such as 2024 would go on as 232;
// callers have to pass two-digit values.
int32_t Dll_SetDateClock(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
  return ApSetDateClock(static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c),
                        static_cast<uint8_t>(d), static_cast<uint8_t>(e))
             ? 1
             : 0;
}

int32_t Dll_SizeOfRxData(int32_t options) { return ApSizeOfRxData(static_cast<uint32_t>(options)); }

int32_t Dll_StartEJDump(const char* fileName) { return ApStartEJDump(fileName); }

}  // extern "C"
