#pragma once
// The channel's buffers: a receive ring that the receive thread fills and the
// caller's thread empties, and a transmit ring that holds what is written
// while the channel works without a port (ring-only, where a peer in the same
// process plays the other end). Every ring operation holds the ring lock for
// its whole length.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "handlink/core/SysWrappers.h"

namespace handlink {

// Serial line settings in the serial driver's numbering.
enum class Parity : uint8_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };
enum class StopBits : uint8_t { One = 0, OneAndHalf = 1, Two = 2 };
enum class FlowMode : uint8_t { None = 0, XonXoff = 1, RtsCts = 2, DtrDsr = 3 };

class _CBufferedDevice {
 public:
  static constexpr uint32_t kRingSize = 10000;

  _CBufferedDevice() = default;
  virtual ~_CBufferedDevice() = default;
  _CBufferedDevice(const _CBufferedDevice&) = delete;
  _CBufferedDevice& operator=(const _CBufferedDevice&) = delete;

  virtual bool SetLineParams(uint32_t baud, uint8_t parity, uint8_t stopBitCode, uint8_t byteSize,
                             uint8_t flowMode) = 0;
  virtual bool WritePort(const uint8_t* buffer, size_t length) = 0;
  virtual bool OpenPort(uint32_t portNumber) = 0;
  // Clears the port-open flag; true when it was set.
  virtual bool ClosePort();
  // Back to the closed state: rings empty, flags clear.
  virtual void ResetState();

  // Appends a block to the receive ring; a block that does not fit is
  // refused whole (the ring never holds more than 9,999 bytes this way).
  bool PutRx(const uint8_t* buffer, size_t length);
  bool TakeRxByte(uint8_t* byte);
  // 0 unless a port is open or the channel is ring-only.
  uint32_t RxCount();
  bool ClearRx();

  bool PutTx(const uint8_t* buffer, size_t length);
  // Takes exactly `length` bytes of the transmit ring, or nothing.
  bool TakeTx(uint8_t* buffer, size_t length);
  uint32_t TxCount();

  bool SetRingOnly(bool ringOnly);
  bool IsRingOnly() const { return ringOnly_; }
  bool IsPortOpen() const { return portOpen_; }
  // The receive thread ended on a fatal error: nothing arrives any more until
  // the port is closed and opened again.
  bool HasFailed() const { return failed_; }

 protected:
  void MarkFailed() { failed_ = true; }
  void SetPortOpen(bool open) { portOpen_ = open; }

 private:
  struct Ring {
    std::array<uint8_t, kRingSize> bytes{};
    uint32_t take = 0;
    uint32_t put = 0;
    uint32_t count = 0;
    bool put_block(const uint8_t* buffer, size_t length);
    bool take_block(uint8_t* buffer, size_t length);
    void clear() { take = put = count = 0; }
  };

  _CLock ringLock_;
  Ring rx_;
  Ring tx_;
  std::atomic<bool> ringOnly_{false};
  std::atomic<bool> portOpen_{false};
  std::atomic<bool> failed_{false};
};

}  // namespace handlink
