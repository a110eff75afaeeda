#include "handlink/core/StdSerial.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <cerrno>

#include <string>

#include "handlink/core/PortName.h"
#include "platform/debugout/DebugOut.h"

namespace handlink {

namespace {

bool speedFor(uint32_t baud, speed_t* speed) {
  struct Rate {
    uint32_t baud;
    speed_t speed;
  };
  static constexpr Rate kRates[] = {
      {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
      {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
      {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
  };
  for (const Rate& rate : kRates) {
    if (rate.baud == baud) {
      *speed = rate.speed;
      return true;
    }
  }
  return false;
}

bool sizeFor(uint8_t byteSize, tcflag_t* size) {
  switch (byteSize) {
    case 5:
      *size = CS5;
      return true;
    case 6:
      *size = CS6;
      return true;
    case 7:
      *size = CS7;
      return true;
    case 8:
      *size = CS8;
      return true;
    default:
      return false;
  }
}

bool parityFor(uint8_t parity, tcflag_t* flags) {
  switch (static_cast<Parity>(parity)) {
    case Parity::None:
      *flags = 0;
      return true;
    case Parity::Odd:
      *flags = PARENB | PARODD;
      return true;
    case Parity::Even:
      *flags = PARENB;
      return true;
    case Parity::Mark:
      *flags = PARENB | CMSPAR | PARODD;
      return true;
    case Parity::Space:
      *flags = PARENB | CMSPAR;
      return true;
  }
  return false;
}

// Raw binary line as a Windows COM port is: no echo, no line editing, no
// character translation, reads return what is there.
void makeRaw(termios* settings) {
  cfmakeraw(settings);
  settings->c_cflag |= CREAD | CLOCAL;
  settings->c_cc[VMIN] = 0;
  settings->c_cc[VTIME] = 0;
}

}  // namespace

_CStdSerial::~_CStdSerial() { ClosePort(); }

bool _CStdSerial::SetLineParams(uint32_t baud, uint8_t parity, uint8_t stopBitCode, uint8_t byteSize,
                                uint8_t flowMode) {
  if (!IsPortOpen() || HasFailed()) return false;
  termios settings{};
  if (tcgetattr(portHandle_, &settings) != 0) return false;
  speed_t speed;
  tcflag_t size;
  tcflag_t parityFlags;
  if (!speedFor(baud, &speed) || !sizeFor(byteSize, &size) || !parityFor(parity, &parityFlags)) return false;
  if (stopBitCode > static_cast<uint8_t>(StopBits::Two)) return false;
  // Linux has no DTR/DSR handshake; the mode is refused rather than ignored.
  if (flowMode > static_cast<uint8_t>(FlowMode::RtsCts)) return false;

  makeRaw(&settings);
  settings.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  settings.c_cflag |= size | parityFlags;
  // One and a half stop bits is what the UART gives for CSTOPB with 5 data bits.
  if (stopBitCode != static_cast<uint8_t>(StopBits::One)) settings.c_cflag |= CSTOPB;
  settings.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (flowMode == static_cast<uint8_t>(FlowMode::XonXoff)) settings.c_iflag |= IXON | IXOFF;
  if (flowMode == static_cast<uint8_t>(FlowMode::RtsCts)) settings.c_cflag |= CRTSCTS;
  if (cfsetispeed(&settings, speed) != 0 || cfsetospeed(&settings, speed) != 0) return false;
  if (tcsetattr(portHandle_, TCSANOW, &settings) != 0) return false;
  if (flowMode != static_cast<uint8_t>(FlowMode::RtsCts)) {
    // DTR and RTS held low; a pseudo-terminal has no modem lines, which is
    // no reason to fail.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(portHandle_, TIOCMBIC, &lines);
  }
  lineSettings_ = settings;
  return true;
}

bool _CStdSerial::WritePort(const uint8_t* buffer, size_t length) {
  if (IsRingOnly()) return PutTx(buffer, length);
  if (!IsPortOpen() || HasFailed()) return false;
  return portFile_.FileWrite(buffer, length);
}

bool _CStdSerial::OpenPort(uint32_t portNumber) {
  if (IsRingOnly()) return true;
  if (IsPortOpen()) return false;
  ResetState();
  std::string error;
  const std::optional<std::string> device = ApPortDevice(portNumber, &error);
  if (!device) {
    platform::debugout::write("HandLink: " + ApPortName(portNumber) + ": " + error);
    return false;
  }
  if (!portFile_.FileOpen(device->c_str(), 0)) {
    platform::debugout::write("HandLink: cannot open " + *device + " (error " + std::to_string(portFile_.LastError()) +
                              ")");
    return false;
  }
  SetPortOpen(true);
  portFile_.FileHandle(&portHandle_);

  termios settings{};
  bool ready = tcgetattr(portHandle_, &settings) == 0;
  if (ready) {
    makeRaw(&settings);
    ready = tcsetattr(portHandle_, TCSANOW, &settings) == 0 && tcflush(portHandle_, TCIOFLUSH) == 0 &&
            tcgetattr(portHandle_, &lineSettings_) == 0;
  }
  if (!ready || !StartThread()) {
    ClosePort();
    return false;
  }
  return true;
}

bool _CStdSerial::StartThread() {
  wakeHandle_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wakeHandle_ < 0) return false;
  try {
    thread_ = std::thread(&_CStdSerial::Thr_SerialRx, this);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void _CStdSerial::StopThread() {
  if (thread_.joinable()) {
    const uint64_t one = 1;
    while (write(wakeHandle_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  if (wakeHandle_ >= 0) close(wakeHandle_);
  wakeHandle_ = -1;
}

bool _CStdSerial::ClosePort() {
  if (!_CBufferedDevice::ClosePort() && !IsRingOnly()) return false;
  StopThread();
  if (portFile_.FileIsOpen()) portFile_.FileClose();
  ResetState();
  return true;
}

void _CStdSerial::ResetState() {
  _CBufferedDevice::ResetState();
  portHandle_ = -1;
}

void _CStdSerial::EndThread(const char* message) {
  // The line first: whoever sees the channel failed finds the reason written.
  platform::debugout::write(std::string("HandLink: ") + message);
  MarkFailed();
}

void _CStdSerial::Thr_SerialRx() {
  // The thread that keeps the ring filled runs above the caller's threads
  // where the system lets it; without the privilege it runs as it is.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), -2);

  uint8_t block[kReadBlock];
  for (;;) {
    pollfd waits[2] = {{portHandle_, POLLIN, 0}, {wakeHandle_, POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      EndThread("Errore Thr_SerialRx: WaitCommEvent errore non gestito");
      return;
    }
    if (waits[1].revents) return;
    if (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      EndThread("Errore Thr_SerialRx: WaitCommEvent errore non gestito");
      return;
    }
    for (;;) {
      size_t count = sizeof block;
      if (!portFile_.FileRead(block, &count) || count == 0) break;
      while (!PutRx(block, count)) {
        // Ring full: nothing is dropped; wait for the caller to take bytes
        // (the driver's queue holds what arrives meanwhile), or for the close.
        pollfd wake{wakeHandle_, POLLIN, 0};
        if (poll(&wake, 1, kFullRingNapMs) > 0) return;
      }
    }
  }
}

}  // namespace handlink
