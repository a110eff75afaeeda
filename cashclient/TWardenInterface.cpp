#include "cashclient/TWardenInterface.h"

namespace tw {

// Out of line, so that the interface's virtual table and meta-object live
// in TWardenV2.
_TWarden::~_TWarden() = default;

}  // namespace tw
