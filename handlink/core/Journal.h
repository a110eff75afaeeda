#pragma once
// The electronic journal download: blocks of up to 528 bytes appended to a
// binary file, each acknowledged, the access point sending the next after the
// acknowledgement; command 134 starts it, 136 confirms it.
#include <cstddef>
#include <cstdint>

namespace handlink {

inline constexpr size_t kApJournalBlock = 528;

// -1 when the file cannot be created or the first block did not come; 0 when
// the first block was the last (file closed); 1 when more follow.
int8_t ApStartEJDump(const char* windowsPath);
// 0 when no journal is open or the block did not come (file closed); 100
// for the last block (file closed); else the block's progress byte, 1 for 0.
int8_t ApGetEJData();
// 1 when the access point answered the confirmation.
uint8_t ApEJDownLoadOk();

}  // namespace handlink
