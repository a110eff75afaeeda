#pragma once
// The memory dump: the access point's copy of the menu, pulled block by block
// (command 132) into ten areas of checked records and written as a readable
// report, a text file with Windows line ends.
#include <cstddef>
#include <cstdint>

namespace handlink {

inline constexpr uint32_t kApDumpFirstBlock = 100;
inline constexpr uint32_t kApDumpBlocks = 758;
inline constexpr size_t kApDumpAreas = 10;

// A new dump when the path is not empty (0 when its report cannot be
// created); else the next batch of the dump in progress. Gives the progress;
// 100 when the report has been written. An empty path with no dump in
// progress gives 0.
uint8_t ApMemoryDump(const char* windowsPath);

}  // namespace handlink
