/*
 * Wraps a QTcpSocket so that it shows the states, error numbers and events of the control. Qt's
 * signals enter through the lambdas connected in the constructor; received bytes move from the
 * socket into received_, where they stay until getData takes them. Three flags carry what Qt's
 * socket state cannot tell: closingByUs_ silences signals caused by our own abort, while
 * peerClosed_ and failed_ keep the reason for a lost link until close() or the next connect()
 * clears them.
 */
#include "platform/winsock/WinsockControl.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QTcpSocket>

namespace platform::winsock {

// Defined here and only declared in the header, which therefore needs no system socket headers.
const int kLevelSocket = SOL_SOCKET;
const int kLevelTcp = IPPROTO_TCP;
const int kKeepAlive = SO_KEEPALIVE;
const int kTcpNoDelay = TCP_NODELAY;

namespace {

struct WinsockError {
  int number;
  const char* description;
};

// The control's own numbers and wording for what Qt reports.
WinsockError winsockError(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return {10061, "Connection is forcefully rejected"};
    case QAbstractSocket::HostNotFoundError:
      return {11001, "Authoritative answer: Host not found"};
    case QAbstractSocket::SocketTimeoutError:
      return {10060, "Connection timed out"};
    case QAbstractSocket::NetworkError:
      return {10050, "Network is down"};
    case QAbstractSocket::SocketAccessError:
      return {10013, "Permission denied"};
    case QAbstractSocket::SocketResourceError:
      return {10055, "No buffer space is available"};
    default:
      return {10053, "Connection is aborted due to timeout or other failure"};
  }
}

}  // namespace

// The header only forward-declares this type, so the destructor has to be defined in this file,
// where unique_ptr can see the complete type.
struct WinsockControl::Socket {
  QTcpSocket tcp;
};

WinsockControl::WinsockControl() : socket_(std::make_unique<Socket>()) {
  auto* tcp = &socket_->tcp;
  QObject::connect(tcp, &QTcpSocket::connected, [this] {
    if (events_.connected) events_.connected();
  });
  QObject::connect(tcp, &QTcpSocket::readyRead, [this] { deliverPendingData(); });
  QObject::connect(tcp, &QTcpSocket::disconnected, [this] { onDisconnected(); });
  QObject::connect(tcp, &QTcpSocket::errorOccurred,
                   [this, tcp](QAbstractSocket::SocketError e) { onError(e, tcp->errorString().toStdString()); });
}

WinsockControl::~WinsockControl() {
  // abort() can emit disconnected before it returns, so the handlers are dropped and the flag is
  // set first; otherwise a handler could run while its control is being destroyed.
  events_ = {};
  closingByUs_ = true;
  socket_->tcp.abort();
}

void WinsockControl::setEvents(Events events) { events_ = std::move(events); }

int WinsockControl::state() const {
  switch (socket_->tcp.state()) {
    case QAbstractSocket::HostLookupState:
      return sckResolvingHost;
    case QAbstractSocket::ConnectingState:
      return sckConnecting;
    case QAbstractSocket::ConnectedState:
      return peerClosed_ ? sckClosing : sckConnected;
    case QAbstractSocket::BoundState:
      return sckOpen;
    case QAbstractSocket::ListeningState:
      return sckListening;
    case QAbstractSocket::ClosingState:
      return sckClosing;
    case QAbstractSocket::UnconnectedState:
      break;
  }
  // Qt is unconnected after a failure, after the peer's close and before any connection alike; the
  // flags tell these apart, and an error wins over a close.
  if (failed_) return sckError;
  if (peerClosed_) return sckClosing;
  return sckClosed;
}

void WinsockControl::connect() {
  closingByUs_ = false;
  peerClosed_ = false;
  failed_ = false;
  received_.clear();
  socket_->tcp.connectToHost(QString::fromStdString(remoteHost_), static_cast<quint16>(remotePort_));
}

void WinsockControl::close() {
  // Must come before abort(), whose disconnected signal may arrive inside the call and would
  // otherwise be raised as Close. The flag stays set until the next connect().
  closingByUs_ = true;
  socket_->tcp.abort();
  received_.clear();
  peerClosed_ = false;
  failed_ = false;
}

bool WinsockControl::sendData(std::string_view bytes) {
  auto& tcp = socket_->tcp;
  if (tcp.state() != QAbstractSocket::ConnectedState) return false;
  if (tcp.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) return false;
  // write() only queues the bytes in Qt's buffer; flush() passes on what the system accepts now,
  // and the rest follows from the event loop.
  tcp.flush();
  return true;
}

std::string WinsockControl::getData(std::size_t count) {
  std::string taken = received_.substr(0, count);
  // substr stops at the end of the buffer, so a count larger than what is there takes everything,
  // and the erase follows the size really taken.
  received_.erase(0, taken.size());
  return taken;
}

bool WinsockControl::setOption(int level, int name, int value) {
  const auto fd = socket_->tcp.socketDescriptor();
  if (fd < 0) return false;
  return ::setsockopt(static_cast<int>(fd), level, name, &value, sizeof value) == 0;
}

std::optional<int> WinsockControl::option(int level, int name) const {
  const auto fd = socket_->tcp.socketDescriptor();
  if (fd < 0) return std::nullopt;
  int value = 0;
  socklen_t length = sizeof value;
  if (::getsockopt(static_cast<int>(fd), level, name, &value, &length) != 0) return std::nullopt;
  return value;
}

bool WinsockControl::readAvailable() {
  // A handler that waits may find the link closed by then.
  if (!socket_->tcp.isOpen()) return false;
  const QByteArray bytes = socket_->tcp.readAll();
  received_.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  return !bytes.isEmpty();
}

void WinsockControl::deliverPendingData() {
  // The total covers all untaken bytes, not just the new ones: 6 bytes left unread plus 3 new ones
  // report 9.
  if (readAvailable() && events_.dataArrival) events_.dataArrival(received_.size());
}

void WinsockControl::onDisconnected() {
  // Our own close is no event, and after an error the control reports no close.
  if (closingByUs_ || failed_) return;
  // Bytes that came with the peer's close are delivered before the Close.
  deliverPendingData();
  peerClosed_ = true;
  if (events_.closed) events_.closed();
}

void WinsockControl::onError(int qtError, const std::string& qtDescription) {
  const auto error = static_cast<QAbstractSocket::SocketError>(qtError);
  // Qt reports the peer's ordinary close as an error before it emits disconnected. Setting failed_
  // for it would make onDisconnected return early and lose the Close event.
  if (closingByUs_ || error == QAbstractSocket::RemoteHostClosedError) return;
  failed_ = true;
  auto [number, description] = winsockError(error);
  // An unknown error still gets the default number 10053, but with Qt's own text.
  const std::string text = error == QAbstractSocket::UnknownSocketError ? qtDescription : description;
  if (events_.error) events_.error(number, text);
}

}  // namespace platform::winsock
