#include "handlink/core/Library.h"

#include <new>

#include "handlink/core/Com.h"
#include "handlink/core/StdSerial.h"

namespace handlink {

namespace {
// Plain values with nothing to destroy: a process that exits with the library
// loaded destroys the library's static objects before the detach runs, so
// the detach owns the channel itself and touches no static object.
uint32_t attachCount = 0;
_CStdSerial* channel = nullptr;
}  // namespace

void ApProcessAttach() {
  if (attachCount > 0) {
    ++attachCount;
    return;
  }
  channel = new (std::nothrow) _CStdSerial;
  if (!channel) return;
  ApSetChannel(channel);
  attachCount = 1;
}

void ApProcessDetach() {
  if (attachCount == 0) return;
  if (--attachCount > 0 || !channel) return;
  channel->ClosePort();
  ApSetChannel(nullptr);
  delete channel;
  channel = nullptr;
}

uint32_t ApAttachCount() { return attachCount; }

}  // namespace handlink
