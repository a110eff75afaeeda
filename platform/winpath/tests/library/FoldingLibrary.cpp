// A library that holds the Windows-path layer, as the deliverable libraries
// do: the tests load and unload it to see what the layer leaves behind.
#include "platform/winpath/WinPath.h"

extern "C" __attribute__((visibility("default"))) int tw_folded_size(const char* name) {
  return static_cast<int>(platform::winpath::foldName(name).size());
}
