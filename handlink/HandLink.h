#pragma once
// libHandLink.so: the link between the point-of-sale program and the radio
// access point of the hand-held order terminals, as 34 plain C exports.
//
// Arguments are 32-bit integers; results are small integers (no export
// raises an error or keeps an error text). A text or byte buffer is passed by
// reference: the argument is the address of a variable that holds the
// buffer's address (char** here; on a 64-bit build both are 64-bit
// addresses). Dll_MemoryDump and Dll_StartEJDump take the file name's address
// itself. Texts are Windows-1252. The library writes into the caller's
// buffers without knowing their size, so the caller provides the sizes given
// below. A null reference (or a reference to a null address) is refused by
// every export that takes one: it writes nothing and returns 0.
//
// Call everything from one thread, in this order: Dll_OpenSerial (go on only
// on 1), the settings and commands, the menu download (Dll_OpenDataBase, then
// Dll_SendDataBase until 100; Dll_GetMenuLayer, then Dll_SendMenuLayer until
// 100), the message poll (Dll_RxManager, or Dll_SizeOfRxData followed by one
// Dll_RxManager), the journal and the dump, Dll_CloseSerial.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define HANDLINK_EXPORT __attribute__((visibility("default")))

// Room of a message text for Dll_RxManager, its zero byte included.
#define HANDLINK_MESSAGE_TEXT_SIZE 4608

// Bytes waiting in the receive ring (0 to 65535).
HANDLINK_EXPORT int32_t Dll_CheckDataIn(void);
// Empties the receive ring; 1.
HANDLINK_EXPORT int32_t Dll_CleanDataIn(void);
// 1 when a port was open and is now closed, 0 when none was open.
HANDLINK_EXPORT int32_t Dll_CloseSerial(void);
// Visible mode off / on; 1 when the access point answered.
HANDLINK_EXPORT int32_t Dll_DisabledVisibleMode(void);
HANDLINK_EXPORT int32_t Dll_EnabledVisibleMode(void);
// Confirms the journal download; 1 when answered.
HANDLINK_EXPORT int32_t Dll_EJDownLoadOk(void);
// Erases the access point's database (low 16 bits of each number); 1 when done.
HANDLINK_EXPORT int32_t Dll_EraseDB(int32_t first, int32_t second);
// Move feedback (low 16 bits): sent for 0 and 100 to 103 (result 0); any other
// value is refused and returned.
HANDLINK_EXPORT int32_t Dll_FeedBackForMoveTbl(int32_t value);
// Round feedback: ACK when accepted is not 0, NAK when it is; 0.
HANDLINK_EXPORT int32_t Dll_FeedBackForRound(int32_t accepted);
// Writes "QN 5.02" and its zero byte (8 bytes); 7, or 0 for a null reference.
HANDLINK_EXPORT int32_t Dll_GetDllVersion(char** text);
// The next journal block: 0 failed or no journal, 100 the last, else its progress.
HANDLINK_EXPORT int32_t Dll_GetEJData(void);
// Copies the last terminal's 12 hexadecimal digits (no zero byte; buffer of 12).
HANDLINK_EXPORT int32_t Dll_GetLastConnectedKEVO(char** text);
// Loads the menu layer file (77 records of 532 bytes); 1 when read whole.
HANDLINK_EXPORT int32_t Dll_GetMenuLayer(char** fileName);
// Line settings: baud, parity (0 none, 1 odd, 2 even, 3 mark, 4 space), data
// bits, stop bits (1 one, 2 one and a half, 3 two); 1 when set.
HANDLINK_EXPORT int32_t Dll_InitPort(int32_t baud, int32_t parity, int32_t dataBits, int32_t stopBits);
// Starts (file name) or continues (empty text) the memory dump; the progress,
// 100 when the report is written, 0 when it cannot be created.
HANDLINK_EXPORT int32_t Dll_MemoryDump(const char* fileName);
// Loads the menu database text; 1 when read to its end mark ":".
HANDLINK_EXPORT int32_t Dll_OpenDataBase(char** fileName);
// Opens COM<port> at 38400 8N1 and checks the access point: 1 ready, 0
// failed, -1 not ready (the port is closed again on 0 and -1).
HANDLINK_EXPORT int32_t Dll_OpenSerial(int32_t port);
// Takes count raw bytes when that many are waiting: 1, else 0.
HANDLINK_EXPORT int32_t Dll_Receive(uint8_t** bytes, int32_t count);
// The system-information text (buffer of 40); its length, 0 on failure.
HANDLINK_EXPORT int32_t Dll_ReqSysInfo(char** text);
// Reads and answers one message, or hands over the one read ahead: its result
// letter (0 none), the text through the reference (buffer of
// HANDLINK_MESSAGE_TEXT_SIZE; no zero byte is promised) and its length.
HANDLINK_EXPORT int32_t Dll_RxManager(int32_t options, char** text, int32_t* length);
// Writes count raw bytes, unframed; 1, or 0 for a null reference or a failed line.
HANDLINK_EXPORT int32_t Dll_Send(uint8_t** bytes, int32_t count);
// Sends the next menu-table packets: 0 unanswered, 1-99 progress, 100 done.
HANDLINK_EXPORT int32_t Dll_SendDataBase(void);
// Table replies "E", "L", "N", "O"; 0.
HANDLINK_EXPORT int32_t Dll_SendEmptyTbl(void);
HANDLINK_EXPORT int32_t Dll_SendLockTbl(void);
// Sends the next seven menu-layer records: -1 unanswered, else progress, 100 done.
HANDLINK_EXPORT int32_t Dll_SendMenuLayer(void);
// Sends an order text; the 16-bit byte sum of its notes.
HANDLINK_EXPORT int32_t Dll_SendOrder(char** orderText);
HANDLINK_EXPORT int32_t Dll_SendOutOfRangeTbl(void);
HANDLINK_EXPORT int32_t Dll_SendPrivateTbl(void);
// Sends a table-list text; 0.
HANDLINK_EXPORT int32_t Dll_SendTblList(char** listText);
// Radio state (low 8 bits); 1 when answered. Both names are one entry point.
HANDLINK_EXPORT int32_t Dll_SetBlueToothState(int32_t state);
HANDLINK_EXPORT int32_t Dll_SetRadioState(int32_t state);
// Date and clock: five numbers (low 8 bits), sent as two digits each in
// argument order; 1 when acknowledged.
HANDLINK_EXPORT int32_t Dll_SetDateClock(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
// Reads and answers one message ahead: its text length, 0xFFFF when none.
HANDLINK_EXPORT int32_t Dll_SizeOfRxData(int32_t options);
// Starts the journal download into a file: -1 failed, 0 nothing more, 1 more.
HANDLINK_EXPORT int32_t Dll_StartEJDump(const char* fileName);

#ifdef __cplusplus
}
#endif
