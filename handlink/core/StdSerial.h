#pragma once
// The access point's COM port: opened non-blocking in raw mode, with the
// receive thread `Thr_SerialRx` moving every arriving byte into the receive
// ring. The thread rests in poll on the port and on a wake descriptor, so
// ClosePort can end it at a point where it holds no lock.
#include <termios.h>

#include <thread>

#include "handlink/core/BufferedDevice.h"
#include "handlink/core/OverlappedFile.h"

namespace handlink {

class _CStdSerial : public _CBufferedDevice {
 public:
  // Bytes taken from the port per read, and the nap while the ring is full.
  static constexpr size_t kReadBlock = 100;
  static constexpr int kFullRingNapMs = 100;

  _CStdSerial() = default;
  ~_CStdSerial() override;

  bool SetLineParams(uint32_t baud, uint8_t parity, uint8_t stopBitCode, uint8_t byteSize, uint8_t flowMode) override;
  bool WritePort(const uint8_t* buffer, size_t length) override;
  bool OpenPort(uint32_t portNumber) override;
  bool ClosePort() override;
  void ResetState() override;

  // The settings last applied to the port (a copy, valid while it is open).
  const termios& LineSettings() const { return lineSettings_; }

 private:
  void Thr_SerialRx();
  void EndThread(const char* message);
  bool StartThread();
  void StopThread();

  _COverlappedFile portFile_;
  int portHandle_ = -1;
  int wakeHandle_ = -1;
  std::thread thread_;
  termios lineSettings_{};
};

}  // namespace handlink
