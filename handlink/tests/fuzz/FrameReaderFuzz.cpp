// Any bytes from the access point: the frame reader and the message reader
// behind it end, answer, and never write past their buffers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "handlink/core/Com.h"
#include "handlink/core/Frame.h"
#include "handlink/core/Messages.h"
#include "handlink/core/StdSerial.h"

using namespace handlink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static _CStdSerial channel;
  static bool ready = [] {
    channel.SetRingOnly(true);
    channel.OpenPort(1);
    ApSetChannel(&channel);
    ApSetIdlePoll([] {});
    return true;
  }();
  (void)ready;
  channel.ClearRx();
  std::vector<uint8_t> sent(channel.TxCount());
  channel.TakeTx(sent.data(), sent.size());
  channel.PutRx(data, std::min<size_t>(size, _CBufferedDevice::kRingSize - 1));

  // Messages until the line is empty; then one bare header and payload read
  // into a small room with a guard behind it.
  std::vector<char> text(kApMessageTextSize + 16, '\x5A');
  for (int messages = 0; Com_RxCount() && messages < 64; ++messages) {
    uint32_t length = 0;
    ApReadMessage(kApTagDefault, messages & 1, text.data(), kApMessageTextSize, &length);
    if (length >= kApMessageTextSize) std::abort();
    for (size_t i = kApMessageTextSize; i < text.size(); ++i)
      if (text[i] != '\x5A') std::abort();
    if (channel.TxCount() > 5000) {
      std::vector<uint8_t> replies(channel.TxCount());
      channel.TakeTx(replies.data(), replies.size());
    }
  }
  channel.PutRx(data, std::min<size_t>(size, _CBufferedDevice::kRingSize - 1));
  ApFrameHeader header;
  if (ApRecvHeader(&header, 1) == kApRecvOk) {
    uint8_t room[24];
    std::memset(room, 0x5A, sizeof room);
    ApRecvPayload(header, room, 16, 10);
    for (size_t i = 16; i < sizeof room; ++i)
      if (room[i] != 0x5A) std::abort();
  }
  return 0;
}
