#pragma once
// The serial-port control of the printing programs (MSComm): a port number,
// a settings text such as "9600,n,8,1" (baud, parity n/e/o/m/s, data bits,
// stop bits 1, 1.5 or 2), open or closed, and bytes written out. Port N is
// the dosdevices entry com<N> (a serial device or a pseudo-terminal).
// Handshaking is off and the modem lines are left as the port has them.
#include <memory>
#include <string>
#include <string_view>

#include "platform/errors/RunTimeError.h"

class QSerialPort;

namespace platform::serialctl {

using platform::errors::RunTimeError;

namespace errors {
inline constexpr int kInvalidPropertyValue = 380;
inline constexpr int kInvalidPortNumber = 8002;
inline constexpr int kPortAlreadyOpen = 8005;
inline constexpr int kPortNotAvailable = 8010;
inline constexpr int kCannotSetCommState = 8015;
inline constexpr int kPortNotOpen = 8018;
}  // namespace errors

class SerialControl {
 public:
  SerialControl();
  ~SerialControl();
  SerialControl(const SerialControl&) = delete;
  SerialControl& operator=(const SerialControl&) = delete;

  bool setCommPort(int number, RunTimeError& error);  // 1 to 255, only while closed
  int commPort() const { return number_; }
  bool setSettings(std::string_view settings, RunTimeError& error);  // 380 when malformed
  const std::string& settings() const { return settings_; }
  bool setPortOpen(bool open, RunTimeError& error);
  bool portOpen() const;
  // Writes the bytes and waits until they have left.
  bool output(std::string_view bytes, RunTimeError& error);

 private:
  bool apply(RunTimeError& error);

  int number_ = 1;
  std::string settings_ = "9600,n,8,1";
  std::unique_ptr<QSerialPort> port_;
};

}  // namespace platform::serialctl
