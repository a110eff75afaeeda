#pragma once
// The memory dump: the access point's copy of the menu, pulled block by block
// (command 132) into ten areas of checked records and written as a readable
// report, a text file with Windows line ends.
#include <array>
#include <cstddef>
#include <cstdint>

namespace handlink {

inline constexpr uint32_t kApDumpFirstBlock = 100;
inline constexpr uint32_t kApDumpBlocks = 758;
inline constexpr size_t kApDumpAreas = 10;

// How one area of the image lies in the blocks: its first block and number of
// blocks, and the size and number of the records of each block (each record
// ends with its check value).
struct ApDumpArea {
  uint32_t firstBlock;
  uint32_t blocks;
  size_t recordSize;
  size_t perBlock;
  size_t positions() const { return blocks * perBlock; }
};

// Items, departments, waiters, payments, modifiers, condiments, cooking
// instructions, documents, guests, links.
inline constexpr std::array<ApDumpArea, kApDumpAreas> kApDumpLayout = {{
    {100, 600, 102, 5},
    {700, 13, 64, 8},
    {713, 7, 34, 15},
    {720, 12, 30, 17},
    {732, 1, 32, 16},
    {733, 67, 33, 15},
    {800, 6, 29, 17},
    {806, 1, 28, 18},
    {807, 1, 32, 16},
    {808, 50, 9, 56},
}};

// A new dump when the path is not empty (0 when its report cannot be
// created); else the next batch of the dump in progress. Gives the progress;
// 100 when the report has been written. An empty path with no dump in
// progress gives 0.
uint8_t ApMemoryDump(const char* windowsPath);

}  // namespace handlink
