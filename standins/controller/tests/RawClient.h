#pragma once
// A bare TCP client for the stand-in's own tests: it writes bytes and
// collects what arrives, each read kept apart, pumping the event loop while
// it waits so that the server in the same thread runs.
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/codepage/Cp1252.h"

namespace standins::controller::testing {

class RawClient {
 public:
  explicit RawClient(std::uint16_t port) {
    QObject::connect(&socket_, &QTcpSocket::readyRead, [this] {
      const auto bytes = socket_.readAll().toStdString();
      reads_.push_back(bytes);
      buffer_ += bytes;
    });
    socket_.connectToHost("127.0.0.1", port);
    pumpUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState; });
  }

  void send(const std::string& bytes) {
    socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
    socket_.flush();
  }

  // The next complete frame (with "$" and "#"); empty after the time-out.
  std::string frame(int timeoutMs = 3000) {
    pumpUntil([this] { return buffer_.find('#') != std::string::npos; }, timeoutMs);
    const auto end = buffer_.find('#');
    if (end == std::string::npos) return {};
    auto text = buffer_.substr(0, end + 1);
    buffer_.erase(0, end + 1);
    return text;
  }

  // The next frame as the client reads it: the wire's Windows-1252 in UTF-8.
  std::string text(int timeoutMs = 3000) { return platform::cp1252::toUtf8(frame(timeoutMs)); }

  // Exactly `count` raw bytes; fewer after the time-out.
  std::string bytes(std::size_t count, int timeoutMs = 3000) {
    pumpUntil([this, count] { return buffer_.size() >= count; }, timeoutMs);
    auto text = buffer_.substr(0, count);
    buffer_.erase(0, text.size());
    return text;
  }

  // Lets queued work run without waiting for anything in particular.
  void settle() {
    pumpUntil([] { return false; }, 30);
  }

  // Runs the event loop until `done` holds after something arrived or the
  // socket changed; false after `timeoutMs`.
  bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 3000) {
    if (done()) return true;
    QEventLoop loop;
    auto check = [&] {
      if (done()) loop.quit();
    };
    auto read = QObject::connect(&socket_, &QTcpSocket::readyRead, &loop, check, Qt::QueuedConnection);
    auto state = QObject::connect(&socket_, &QTcpSocket::stateChanged, &loop, check, Qt::QueuedConnection);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(read);
    QObject::disconnect(state);
    return done();
  }

  bool waitClosed(int timeoutMs = 3000) {
    return pumpUntil([this] { return socket_.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
  }

  // "$47#", the challenge, the answer with `seed`; the controller's verdict.
  std::string handshake(std::int32_t seed) {
    send("$47#");
    const auto challenge = frame();
    const auto n = std::stoll(challenge.substr(4, challenge.size() - 5));
    send("$57|" + std::to_string(n + seed) + "#");
    return frame();
  }

  const std::string& buffered() const { return buffer_; }
  const std::vector<std::string>& reads() const { return reads_; }
  QTcpSocket& socket() { return socket_; }

 private:
  QTcpSocket socket_;
  std::string buffer_;
  std::vector<std::string> reads_;
};

}  // namespace standins::controller::testing
