#pragma once
// The events of the zip and unzip controls. A window advises itself on a
// control's connection point; the control raises the events inside its
// action, on the caller's thread.
#include <cstdint>
#include <string>

namespace platform::zipctl {

class ArchiveEvents {
 public:
  virtual ~ArchiveEvents() = default;
  // Overall progress (when MajorStatusFlag is True): a text and a
  // percentage. A reply other than 0 stops the action (result kCancelled).
  virtual void OverallStatus(const std::string& text, int32_t percent, int32_t& reply) {
    (void)text, (void)percent, (void)reply;
  }
  // Progress of the current file (when MinorStatusFlag is True).
  virtual void FileStatus(const std::string& text, int32_t percent, int32_t& reply) {
    (void)text, (void)percent, (void)reply;
  }
  // Before the control needs another disk: kind 0 asks for one disk (writing,
  // or the last disk of a set, then `disks` is -1), kind 1 for disk `disk` of
  // `disks`. The handler may replace text and title; the control then shows
  // them in a box with OK and Cancel, and Cancel stops the action.
  virtual void DiskPrompt(int32_t kind, int32_t reserved, int32_t disk, int32_t disks, std::string& text,
                          std::string& title, int32_t reservedOut) {
    (void)kind, (void)reserved, (void)disk, (void)disks, (void)text, (void)title, (void)reservedOut;
  }
};

inline constexpr int32_t kPromptDisk = 0;
inline constexpr int32_t kPromptDiskOfSet = 1;
// While an archive is written on removable disks: the disk in the drive is
// full before any of its segment is written, and another is asked for in its
// place (`disk` keeps its number).
inline constexpr int32_t kPromptDiskFull = 2;
// A copy that did not end asks for a disk it wrote again, to put back the old
// archive that its segment replaced.
inline constexpr int32_t kPromptDiskAgain = 3;
// The same as kPromptDiskFull for a disk that may not be written (mounted
// read-only, or not this user's).
inline constexpr int32_t kPromptDiskReadOnly = 4;

}  // namespace platform::zipctl
