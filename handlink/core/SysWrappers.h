#pragma once
// The small system layer under the serial channel: a last-error code, the
// millisecond sleep and a lock made of one semaphore. Each wrapper records a
// failure in `Sys_LastError`; nothing in the library reads it back, it is kept
// for a debugger.
#include <atomic>
#include <cstdint>
#include <semaphore>

namespace handlink {

// The library's last-error code of the Sys_ wrappers.
extern std::atomic<int16_t> Sys_LastError;

inline constexpr int32_t kSysInfinite = -1;
inline constexpr int16_t kSysBadTime = -3;

// Sleeps the given milliseconds; -1 sleeps without end. Any other negative
// time does not sleep, stores -3 and gives false.
bool Sys_Sleep(int32_t milliseconds);

// A lock made of one semaphore (count 1, maximum 1): unlike a mutex it may be
// released by a thread other than the one that took it.
class _CLock {
 public:
  void Lock() { semaphore_.acquire(); }
  void Unlock() { semaphore_.release(); }

 private:
  std::binary_semaphore semaphore_{1};
};

// Holds a `_CLock` for the length of a scope.
class LockGuard {
 public:
  explicit LockGuard(_CLock& lock) : lock_(lock) { lock_.Lock(); }
  ~LockGuard() { lock_.Unlock(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  _CLock& lock_;
};

}  // namespace handlink
