#pragma once
// The texts and titles BACKUP and RESTORE give the archive controls' disk
// prompts. `drive` is the drive box's text as typed. A kind they do not
// handle leaves text and title as the control passed them.
#include <cstdint>
#include <string>
#include <vector>

namespace maintenance {

void backupDiskPrompt(int32_t kind, int32_t disk, const std::string& drive, std::string& text, std::string& title);

// What a box adds when a copy that did not end leaves `disks` (numbered
// from 1) without the copy they held; empty when there are none.
std::string oldCopiesLost(const std::vector<int>& disks);

void restoreDiskPrompt(int32_t kind, int32_t disk, int32_t disks, const std::string& drive, std::string& text,
                       std::string& title);

}  // namespace maintenance
