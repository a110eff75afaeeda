// Any menu text: the loader ends, never writes past a table and counts no
// more records than the tables hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "handlink/core/MenuDatabase.h"

using namespace handlink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ApLoadMenuText(std::string_view(reinterpret_cast<const char*>(data), size));
  const ApMenuState& menu = ApMenu();
  size_t held = 0;
  for (size_t t = 0; t < kApTableCount; ++t) {
    if (menu.counts[t] > ApLayoutOf(t).capacity) std::abort();
    held += menu.counts[t];
  }
  if (menu.totalRecords > held) std::abort();
  return 0;
}
