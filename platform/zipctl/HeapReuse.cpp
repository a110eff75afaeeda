#include "platform/zipctl/HeapReuse.h"

#include <malloc.h>

namespace platform::zipctl {

namespace {

constexpr int kMmapThreshold = 4 << 20;
constexpr int kTrimThreshold = 2 * kMmapThreshold;

}  // namespace

void keepHeapForReuse() {
  static const bool set =
      mallopt(M_MMAP_THRESHOLD, kMmapThreshold) == 1 && mallopt(M_TRIM_THRESHOLD, kTrimThreshold) == 1;
  static_cast<void>(set);
}

}  // namespace platform::zipctl
