#pragma once
// The menu download: the fifteen tables in acknowledged packets of whole
// records (command 129), a few packets per call, with the progress in
// percent; and the menu layer, 77 records of 532 bytes, seven per call.
#include <cstdint>

namespace handlink {

inline constexpr uint16_t kApMenuPacketRoom = 512;
inline constexpr uint16_t kApLayerRecords = 77;
inline constexpr uint16_t kApLayerRecordSize = 532;

// Packet kinds (the frame's value).
enum ApPacketKind : uint32_t { kApPacketLast = 0, kApPacketFirst = 1, kApPacketNext = 2 };

// Sends the next packets of the current table; 0 when a packet went
// unanswered 7 times, 1 to 99 the progress, 100 when every table is sent.
uint8_t ApSendDataBase(const char* tag);

// Loads the menu layer file (a Windows path of the caller); 1 when all 77
// records were read.
uint8_t ApGetMenuLayer(const char* windowsPath);
// Sends the next seven menu-layer records; -1 when a record went unanswered
// 5 times (or no layer was loaded), else the progress, 100 at the end.
int16_t ApSendMenuLayer(const char* tag);

}  // namespace handlink
