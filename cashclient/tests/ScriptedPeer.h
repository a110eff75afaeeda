#pragma once
// A controller peer on loopback for tests that script it frame by frame: it
// passes the handshake with the seed it is given and hands every later frame
// to the test, which answers, pushes, splits, withholds or drops the link.
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <string>
#include <vector>

#include "platform/forms/Wait.h"
#include "wire/FieldValues.h"
#include "wire/FrameReader.h"

namespace tw::testing {

inline bool pumpUntil(const std::function<bool()>& done, int ms = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) platform::forms::waitForMessages(20);
  return done();
}

inline void pumpFor(int ms) {
  pumpUntil([] { return false; }, ms);
}

class ScriptedPeer {
 public:
  std::int32_t seed = 123456;
  std::int32_t challenge = 1000;
  std::string handshakeAnswer = "$58|5#";  // to a right answer
  // Frames after the handshake (bodies, "24", "60|2|1"...), as they came.
  std::vector<std::string> frames;
  std::function<void(const std::string& body)> onFrame;
  // Raw blocks of a file the peer pulls; the count expected next.
  std::size_t expectBlock = 0;
  std::function<void(const std::string& bytes)> onBlock;

  ScriptedPeer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      link_ = server_.nextPendingConnection();
      handshaken_ = false;
      reader_ = {};
      QObject::connect(link_, &QTcpSocket::readyRead, [this] { read(); });
    });
  }

  int port() const { return server_.serverPort(); }
  bool connected() const { return link_ && link_->state() == QAbstractSocket::ConnectedState; }

  void write(const std::string& bytes) {
    link_->write(bytes.data(), qint64(bytes.size()));
    link_->flush();
  }
  void drop() { link_->disconnectFromHost(); }

 private:
  QTcpServer server_;
  QTcpSocket* link_ = nullptr;
  wire::FrameReader reader_;
  bool handshaken_ = false;

  void read() {
    const QByteArray bytes = link_->readAll();
    reader_.append(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    for (;;) {
      if (expectBlock > 0) {
        auto block = reader_.takeBlock(expectBlock);
        if (!block) return;
        expectBlock = 0;
        if (onBlock) onBlock(*block);
        continue;
      }
      auto taken = reader_.next();
      if (taken.kind == wire::TakenFrame::Incomplete) return;
      if (taken.kind == wire::TakenFrame::Frame) frame(taken.body);
    }
  }

  void frame(const std::string& body) {
    if (!handshaken_) {
      if (body == "47") return write("$57|" + wire::number(challenge) + "#");
      if (body.rfind("57|", 0) == 0) {
        handshaken_ = true;
        return write(body == "57|" + wire::number(std::int64_t(challenge) + seed) ? handshakeAnswer : "$59|ErrStr#");
      }
    }
    frames.push_back(body);
    if (onFrame) onFrame(body);
  }
};

}  // namespace tw::testing
