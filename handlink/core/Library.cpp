#include "handlink/core/Library.h"

#include <memory>
#include <new>

#include "handlink/core/Com.h"
#include "handlink/core/Incoming.h"
#include "handlink/core/StdSerial.h"

namespace handlink {

namespace {
uint32_t attachCount = 0;
std::unique_ptr<_CStdSerial> channel;
}  // namespace

void ApProcessAttach() {
  if (attachCount > 0) {
    ++attachCount;
    return;
  }
  channel.reset(new (std::nothrow) _CStdSerial);
  if (!channel) return;
  ApSetChannel(channel.get());
  attachCount = 1;
}

void ApProcessDetach() {
  if (attachCount == 0) return;
  if (--attachCount > 0 || !channel) return;
  channel->ClosePort();
  ApSetChannel(nullptr);
  ApDropKeptMessages();
  channel.reset();
}

uint32_t ApAttachCount() { return attachCount; }

}  // namespace handlink
