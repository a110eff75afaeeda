#include "loganalyser/records/OrdenaShell.h"

#include <array>
#include <cstddef>

namespace logscope {

namespace {

// Entries are computed until the first whose triple reaches `count`; the
// result is the index of the entry before it (0 when it is the first).
int IncrementsShell(std::array<int64_t, 29>& inc, int64_t count) {
  int64_t p1 = 1, p2 = 1;
  int k = 0;
  for (; k < static_cast<int>(inc.size()); ++k) {
    inc[static_cast<std::size_t>(k)] = k % 2 == 0 ? 9 * p1 - 9 * p2 + 1 : 8 * p1 - 6 * p2 + 1;
    if (3 * inc[static_cast<std::size_t>(k)] >= count) break;
    p1 *= 2;
    if (k % 2 == 0) p2 *= 2;
  }
  return k == 0 ? 0 : k - 1;
}

}  // namespace

void OrdenaShell(std::vector<int32_t>& v, int first, int last) {
  if (last < first || first < 0 || static_cast<std::size_t>(last) >= v.size()) return;
  std::array<int64_t, 29> inc{};
  const int64_t count = static_cast<int64_t>(last) - first + 1;
  for (int s = IncrementsShell(inc, count); s >= 0; --s) {
    const int64_t h = inc[static_cast<std::size_t>(s)];
    for (int64_t i = first + h; i <= last; ++i) {
      const int32_t x = v[static_cast<std::size_t>(i)];
      int64_t j = i;
      while (j - h >= first && v[static_cast<std::size_t>(j - h)] > x) {
        v[static_cast<std::size_t>(j)] = v[static_cast<std::size_t>(j - h)];
        j -= h;
      }
      v[static_cast<std::size_t>(j)] = x;
    }
  }
}

}  // namespace logscope
