/*
 * Passes bytes between two sides through two circular buffers of fixed size, one for each
 * direction, guarded by a single lock. The ring methods do no locking themselves; the device
 * methods take the lock around each call to them. Blocks go in and out whole or not at all, so a
 * reader never gets part of a request.
 */
#include "handlink/core/BufferedDevice.h"

#include <algorithm>
#include <cstring>

namespace handlink {

bool _CBufferedDevice::Ring::put_block(const uint8_t* buffer, size_t length) {
  // Refusing at equality keeps one byte of the ring free: with 9,990 bytes held, 9 more fit and 10
  // do not.
  if (count + length >= kRingSize) return false;
  if (length == 0) return true;
  count += static_cast<uint32_t>(length);
  // A block that reaches the end of the array goes on at its start: 5 bytes at put 9,998 are
  // copied as 2 and 3, and put becomes 3.
  const size_t first = std::min<size_t>(length, kRingSize - put);
  std::memcpy(bytes.data() + put, buffer, first);
  std::memcpy(bytes.data(), buffer + first, length - first);
  put = static_cast<uint32_t>((put + length) % kRingSize);
  return true;
}

bool _CBufferedDevice::Ring::take_block(uint8_t* buffer, size_t length) {
  if (count < length) return false;
  if (length == 0) return true;
  const size_t first = std::min<size_t>(length, kRingSize - take);
  std::memcpy(buffer, bytes.data() + take, first);
  std::memcpy(buffer + first, bytes.data(), length - first);
  take = static_cast<uint32_t>((take + length) % kRingSize);
  count -= static_cast<uint32_t>(length);
  return true;
}

bool _CBufferedDevice::ClosePort() {
  const bool wasOpen = portOpen_;
  portOpen_ = false;
  return wasOpen;
}

void _CBufferedDevice::ResetState() {
  LockGuard hold(ringLock_);
  rx_.clear();
  portOpen_ = false;
  failed_ = false;
}

bool _CBufferedDevice::PutRx(const uint8_t* buffer, size_t length) {
  LockGuard hold(ringLock_);
  return rx_.put_block(buffer, length);
}

bool _CBufferedDevice::TakeRxByte(uint8_t* byte) {
  LockGuard hold(ringLock_);
  return rx_.take_block(byte, 1);
}

uint32_t _CBufferedDevice::RxCount() {
  // Bytes still in the ring are reported as 0 while the port is closed, but they stay there.
  if (!portOpen_ && !ringOnly_) return 0;
  LockGuard hold(ringLock_);
  return rx_.count;
}

bool _CBufferedDevice::ClearRx() {
  LockGuard hold(ringLock_);
  rx_.clear();
  return true;
}

bool _CBufferedDevice::PutTx(const uint8_t* buffer, size_t length) {
  LockGuard hold(ringLock_);
  return tx_.put_block(buffer, length);
}

bool _CBufferedDevice::TakeTx(uint8_t* buffer, size_t length) {
  if (!ringOnly_) return false;
  LockGuard hold(ringLock_);
  return tx_.take_block(buffer, length);
}

uint32_t _CBufferedDevice::TxCount() {
  if (!ringOnly_) return 0;
  LockGuard hold(ringLock_);
  return tx_.count;
}

bool _CBufferedDevice::SetRingOnly(bool ringOnly) {
  ringOnly_ = ringOnly;
  return true;
}

}  // namespace handlink
