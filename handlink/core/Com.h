#pragma once
// The library's one serial channel and the bindings through which the frame
// layer, the messages and the exports reach it. Without a channel every
// binding answers as a closed port does.
#include <cstdint>

#include "handlink/core/BufferedDevice.h"

namespace handlink {

// The channel the bindings use (the library creates it when it is loaded;
// tests and fuzzers may put their own).
_CBufferedDevice* ApChannel();
void ApSetChannel(_CBufferedDevice* channel);

// Sets baud, parity (0 none, 1 odd, 2 even, 3 mark, 4 space), byte size and
// stop bits (1 one, 2 one and a half, 3 two), no flow control.
bool Com_SetLine(uint32_t baud, uint8_t parity, uint8_t byteSize, uint8_t stopBits);
uint32_t Com_RxCount();
// The oldest byte of the receive ring; 0 when it is empty.
uint8_t Com_ReadByte();
// Writes one byte; gives the byte whatever the write's outcome.
uint8_t Com_WriteByte(uint8_t byte);
// One port write per byte, in order; gives the 16-bit sum of the bytes.
uint16_t Com_WriteBytes(const uint8_t* bytes, uint16_t length);
bool Com_ClearRx();

}  // namespace handlink
