/*
 * Forwards the line operations to one channel pointer, which is borrowed: whoever sets it keeps
 * ownership and must set it to null before destroying the channel.
 */
#include "handlink/core/Com.h"

namespace handlink {

namespace {
_CBufferedDevice* channel = nullptr;
}

_CBufferedDevice* ApChannel() { return channel; }

void ApSetChannel(_CBufferedDevice* newChannel) { channel = newChannel; }

bool Com_SetLine(uint32_t baud, uint8_t parity, uint8_t byteSize, uint8_t stopBits) {
  // Stop bits count from 1 here and from 0 in the driver's numbering, so 3 becomes 2; byte size
  // and stop bits also change places.
  return channel && channel->SetLineParams(baud, parity, static_cast<uint8_t>(stopBits - 1), byteSize, 0);
}

uint32_t Com_RxCount() { return channel ? channel->RxCount() : 0; }

uint8_t Com_ReadByte() {
  uint8_t byte = 0;
  if (channel && !channel->TakeRxByte(&byte)) byte = 0;
  return byte;
}

uint8_t Com_WriteByte(uint8_t byte) {
  if (channel) channel->WritePort(&byte, 1);
  return byte;
}

uint16_t Com_WriteBytes(const uint8_t* bytes, uint16_t length) {
  uint16_t sum = 0;
  for (uint16_t i = 0; i < length; ++i) sum = static_cast<uint16_t>(sum + Com_WriteByte(bytes[i]));
  return sum;
}

bool Com_ClearRx() { return channel && channel->ClearRx(); }

}  // namespace handlink
