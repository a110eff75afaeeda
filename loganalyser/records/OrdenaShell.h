#pragma once
// Shell sort with Sedgewick's 1986 increments (1, 5, 19, 41, 109, ...).
#include <cstdint>
#include <vector>

namespace logscope {

// Sorts values[first..last] ascending in place; a range with last < first,
// or one outside the array, is left alone.
void OrdenaShell(std::vector<int32_t>& values, int first, int last);

}  // namespace logscope
