/*
 * Sleeps the calling thread and records a rejected time in a shared atomic code, which a later
 * successful sleep leaves as it was.
 */
#include "handlink/core/SysWrappers.h"

#include <chrono>
#include <thread>

namespace handlink {

std::atomic<int16_t> Sys_LastError{0};

bool Sys_Sleep(int32_t milliseconds) {
  if (milliseconds == kSysInfinite) {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(24));
  }
  if (milliseconds < 0) {
    Sys_LastError = kSysBadTime;
    return false;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  return true;
}

}  // namespace handlink
