#pragma once
// The Winsock control as a TCP client: connect, close, send, the received
// bytes to peek at and take, and its four events (Connect, Close, Error,
// DataArrival), raised on the thread that created the control while it
// processes messages.
//
// Where Qt's socket differs from the control it is made to behave like it:
// - Close is raised only when the peer closed, never for our own close();
// - after the peer closed the state is sckClosing, after an error sckError,
//   until close() is called;
// - Qt does not notify again while a DataArrival handler runs, so a handler
//   that waits calls deliverPendingData() to read what came meanwhile.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::winsock {

enum State : int {
  sckClosed = 0,
  sckOpen = 1,
  sckListening = 2,
  sckConnectionPending = 3,
  sckResolvingHost = 4,
  sckHostResolved = 5,
  sckConnecting = 6,
  sckConnected = 7,
  sckClosing = 8,
  sckError = 9,
};

// Socket option levels and names for setOption().
extern const int kLevelSocket;  // SOL_SOCKET
extern const int kLevelTcp;     // IPPROTO_TCP
extern const int kKeepAlive;    // SO_KEEPALIVE
extern const int kTcpNoDelay;   // TCP_NODELAY

struct Events {
  std::function<void()> connected;
  std::function<void()> closed;
  std::function<void(int number, const std::string& description)> error;
  std::function<void(std::size_t bytesTotal)> dataArrival;
};

class WinsockControl {
 public:
  WinsockControl();
  ~WinsockControl();
  WinsockControl(const WinsockControl&) = delete;
  WinsockControl& operator=(const WinsockControl&) = delete;

  void setEvents(Events events);

  std::string remoteHost() const { return remoteHost_; }
  void setRemoteHost(std::string host) { remoteHost_ = std::move(host); }
  int remotePort() const { return remotePort_; }
  void setRemotePort(int port) { remotePort_ = port; }

  int state() const;

  // Starts connecting to the remote host and port; Connect or Error follows.
  void connect();
  // Closes at once, dropping unread bytes; raises no event.
  void close();

  // Sends the bytes now (as far as the system takes them without blocking).
  bool sendData(std::string_view bytes);

  // Received bytes not taken yet.
  std::string_view peekData() const { return received_; }
  std::string getData(std::size_t count);

  // Sets an option on the open socket; false when there is none or the
  // system refuses it.
  bool setOption(int level, int name, int value);
  std::optional<int> option(int level, int name) const;

  // Reads what the socket got since the last notification and, when that is
  // anything, raises DataArrival.
  void deliverPendingData();

 private:
  struct Socket;
  std::unique_ptr<Socket> socket_;
  Events events_;
  std::string remoteHost_;
  int remotePort_ = 0;
  std::string received_;
  bool closingByUs_ = false;
  bool peerClosed_ = false;
  bool failed_ = false;

  bool readAvailable();
  void onDisconnected();
  void onError(int qtError, const std::string& qtDescription);
};

}  // namespace platform::winsock
