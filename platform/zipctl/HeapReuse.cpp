#include "platform/zipctl/HeapReuse.h"

#include <malloc.h>

#include <mutex>

namespace platform::zipctl {

namespace {

constexpr int kMmapThreshold = 4 << 20;
constexpr int kTrimThreshold = 2 * kMmapThreshold;

}  // namespace

void keepHeapForReuse() {
  // A setting the C library refuses leaves its own thresholds: slower, never wrong.
  static std::once_flag once;
  std::call_once(once, [] {
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  });
}

}  // namespace platform::zipctl
