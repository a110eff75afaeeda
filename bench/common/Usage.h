#pragma once
// What a pass of a benchmark cost: wall and CPU seconds and minor page
// faults, from the kernel's accounting of this process (getrusage) or of a
// child it waited for (wait4).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

namespace bench {

struct Usage {
  double wall = 0;
  double cpu = 0;  // user + system
  long minorFaults = 0;
};

inline double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// The cost of `work` to this process.
template <typename Work>
Usage usageOf(Work&& work) {
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = std::chrono::steady_clock::now();
  work();
  const auto end = std::chrono::steady_clock::now();
  getrusage(RUSAGE_SELF, &after);
  return {std::chrono::duration<double>(end - start).count(),
          seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime),
          after.ru_minflt - before.ru_minflt};
}

inline void printUsage(const char* pass, const Usage& usage) {
  std::printf("%-12s %7.2f s wall, %7.2f s CPU, %8ld minor faults\n", pass, usage.wall, usage.cpu, usage.minorFaults);
}

}  // namespace bench
