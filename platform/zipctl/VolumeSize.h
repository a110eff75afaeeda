#pragma once
// The setting TW_VOLUME_SIZE: the size of one disk of a spanned archive, a
// whole number of bytes. Unset, empty or 0, each disk takes what its medium
// has room for.
#include <cstdint>
#include <string>

namespace platform::zipctl {

inline constexpr const char* kVolumeSizeVariable = "TW_VOLUME_SIZE";

struct VolumeSize {
  uint64_t bytes = 0;  // 0: not set
  // What a box says of a value that is no whole number of bytes ("1k",
  // "-5"); empty when the value is sound or not set.
  std::string unreadable;
};

VolumeSize volumeSize();

}  // namespace platform::zipctl
