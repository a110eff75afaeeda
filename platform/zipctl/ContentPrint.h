#pragma once
// A file known by its bytes: its size and their SHA-256. It stays the same
// across a remount and on any file system, and differs from one disk's
// segment of a copy to another's, which device and inode numbers do not:
// one drive gives every disk the same device number, and disks formatted
// and written alike give their files the same inodes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform::zipctl {

struct ContentPrint {
  uint64_t size = 0;
  std::string digest;
  bool operator==(const ContentPrint&) const = default;
};

// The print of `file`; none when it cannot be read whole.
std::optional<ContentPrint> printOf(const std::filesystem::path& file);

// The index of the print in `prints` that `file` has, or -1. Only a file
// whose size is among theirs is read.
int matchingPrint(const std::filesystem::path& file, const std::vector<ContentPrint>& prints);

}  // namespace platform::zipctl
