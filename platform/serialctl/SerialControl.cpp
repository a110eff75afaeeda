/*
 * Opens a serial port by its number through QSerialPort and sends bytes on it, blocking until they
 * are written. Port number and settings text are only stored at first; opening the port resolves
 * the number to a device, opens it for writing and applies the settings. Settings changed while
 * the port is open are applied at once, but the number can change only while it is closed. The
 * methods that can fail return false and fill the caller's error with a number and a Spanish
 * message; on success they leave it alone.
 */
#include "platform/serialctl/SerialControl.h"

#include <QFile>
#include <QSerialPort>

#include <charconv>
#include <vector>

#include "platform/winpath/WinPath.h"

namespace platform::serialctl {

namespace {

// `detail` follows the message in parentheses. A number without a case here gets an empty message.
RunTimeError serialError(int number, std::string detail = {}) {
  std::string text;
  switch (number) {
    case errors::kInvalidPropertyValue:
      text = "El valor de la propiedad no es válido";
      break;
    case errors::kInvalidPortNumber:
      text = "Número de puerto no válido";
      break;
    case errors::kPortAlreadyOpen:
      text = "El puerto ya está abierto";
      break;
    case errors::kPortNotAvailable:
      text = "El hardware no está disponible (bloqueado por otro dispositivo)";
      break;
    case errors::kCannotSetCommState:
      text = "No se pudo establecer el estado de comunicaciones";
      break;
    case errors::kPortNotOpen:
      text = "Operación válida sólo cuando el puerto está abierto";
      break;
  }
  if (!detail.empty()) text += " (" + detail + ")";
  return {number, text};
}

struct Settings {
  qint32 baud = 9600;
  QSerialPort::Parity parity = QSerialPort::NoParity;
  QSerialPort::DataBits dataBits = QSerialPort::Data8;
  QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// The parts are views into `text`, so they must not outlive it. There is always at least one part:
// "9600,N,8,1" gives four, an empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string_view::npos; start = comma + 1)
    parts.push_back(text.substr(start, comma - start));
  parts.push_back(text.substr(start));
  return parts;
}

bool parseSettings(std::string_view text, Settings& out) {
  const auto parts = split(text);
  if (parts.size() != 4) return false;
  const auto [end, ec] = std::from_chars(parts[0].data(), parts[0].data() + parts[0].size(), out.baud);
  // The number must fill its part completely and be positive, so "9600x" and "0" are refused.
  if (ec != std::errc() || end != parts[0].data() + parts[0].size() || out.baud <= 0) return false;
  if (parts[1].size() != 1) return false;
  switch (parts[1][0]) {
    case 'n':
    case 'N':
      out.parity = QSerialPort::NoParity;
      break;
    case 'e':
    case 'E':
      out.parity = QSerialPort::EvenParity;
      break;
    case 'o':
    case 'O':
      out.parity = QSerialPort::OddParity;
      break;
    case 'm':
    case 'M':
      out.parity = QSerialPort::MarkParity;
      break;
    case 's':
    case 'S':
      out.parity = QSerialPort::SpaceParity;
      break;
    default:
      return false;
  }
  if (parts[2] == "5")
    out.dataBits = QSerialPort::Data5;
  else if (parts[2] == "6")
    out.dataBits = QSerialPort::Data6;
  else if (parts[2] == "7")
    out.dataBits = QSerialPort::Data7;
  else if (parts[2] == "8")
    out.dataBits = QSerialPort::Data8;
  else
    return false;
  // Compared as exact text. A decimal comma, as in "9600,N,8,1,5", already fails above, since it
  // makes five parts.
  if (parts[3] == "1")
    out.stopBits = QSerialPort::OneStop;
  else if (parts[3] == "1.5")
    out.stopBits = QSerialPort::OneAndHalfStop;
  else if (parts[3] == "2")
    out.stopBits = QSerialPort::TwoStop;
  else
    return false;
  return true;
}

}  // namespace

SerialControl::SerialControl() = default;

SerialControl::~SerialControl() {
  if (port_) port_->close();
}

// Closing keeps the port object, so a non-null `port_` alone does not mean that the port is open.
bool SerialControl::portOpen() const { return port_ && port_->isOpen(); }

bool SerialControl::setCommPort(int number, RunTimeError& error) {
  if (portOpen()) {
    error = serialError(errors::kPortAlreadyOpen);
    return false;
  }
  if (number < 1 || number > 255) {
    error = serialError(errors::kInvalidPortNumber);
    return false;
  }
  number_ = number;
  return true;
}

bool SerialControl::setSettings(std::string_view settings, RunTimeError& error) {
  // Parsed into a local first, so a text that is refused leaves the stored settings as they were.
  Settings parsed;
  if (!parseSettings(settings, parsed)) {
    error = serialError(errors::kInvalidPropertyValue, std::string(settings));
    return false;
  }
  settings_ = std::string(settings);
  // With the port closed the text just waits for the next setPortOpen.
  return !portOpen() || apply(error);
}

bool SerialControl::apply(RunTimeError& error) {
  Settings s;
  parseSettings(settings_, s);
  // Needs an open `port_`, which both callers ensure. The chain stops at the first setting
  // refused, so errorString describes that one.
  if (!port_->setBaudRate(s.baud) || !port_->setParity(s.parity) || !port_->setDataBits(s.dataBits) ||
      !port_->setStopBits(s.stopBits) || !port_->setFlowControl(QSerialPort::NoFlowControl)) {
    error = serialError(errors::kCannotSetCommState, port_->errorString().toStdString());
    return false;
  }
  return true;
}

bool SerialControl::setPortOpen(bool open, RunTimeError& error) {
  if (!open) {
    if (portOpen()) {
      // Pushes out what is still buffered before the port closes.
      port_->flush();
      port_->close();
    }
    // Closing a port that is not open is a success.
    return true;
  }
  if (portOpen()) {
    error = serialError(errors::kPortAlreadyOpen);
    return false;
  }
  namespace winpath = platform::winpath;
  const auto link = winpath::inFolder(winpath::dosDevicesFolder(), "com" + std::to_string(number_));
  std::error_code ec;
  // Follows the link, such as `com3` for port 3, to the real device path. It fails when the link
  // or its target is missing.
  const auto target = std::filesystem::canonical(link, ec);
  if (ec) {
    error = serialError(errors::kInvalidPortNumber, "no hay enlace " + link.string());
    return false;
  }
  port_ = std::make_unique<QSerialPort>();
  port_->setPortName(QFile::decodeName(target.c_str()));
  if (!port_->open(QIODevice::WriteOnly)) {
    // Qt reports a device held by another process as a permission error, the same as missing
    // rights; both become kPortNotAvailable.
    const bool busy = port_->error() == QSerialPort::PermissionError;
    error =
        serialError(busy ? errors::kPortNotAvailable : errors::kInvalidPortNumber, port_->errorString().toStdString());
    // Comes after the message was built, because its text is taken from the port object.
    port_.reset();
    return false;
  }
  // A port that refuses its settings is closed again, so a failed call never leaves it open.
  if (!apply(error)) {
    port_->close();
    port_.reset();
    return false;
  }
  return true;
}

bool SerialControl::output(std::string_view bytes, RunTimeError& error) {
  if (!portOpen()) {
    error = serialError(errors::kPortNotOpen);
    return false;
  }
  if (port_->write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
    error = serialError(errors::kPortNotAvailable, port_->errorString().toStdString());
    return false;
  }
  // `write` only fills Qt's buffer; this loop waits until it is empty. The 5000 ms limit applies
  // to each wait, not to the whole text, so a long output may take longer as long as bytes keep
  // moving.
  while (port_->bytesToWrite() > 0)
    if (!port_->waitForBytesWritten(5000)) {
      error = serialError(errors::kPortNotAvailable, port_->errorString().toStdString());
      // The port stays open here, and part of the bytes may already have been sent.
      return false;
    }
  return true;
}

}  // namespace platform::serialctl
