#pragma once
// One client connection of the stand-in: its handshake, the frames it sends,
// the replies and pushes it gets, and the files it serves or pulls.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "standins/controller/ControllerServer.h"
#include "wire/FrameReader.h"

class QTcpSocket;

namespace standins::controller {

class ControllerLink : public QObject {
  Q_OBJECT
 public:
  ControllerLink(ControllerServer& server, QTcpSocket* socket, Port port);

  bool accepted() const { return phase_ == Phase::Ready; }
  Port port() const { return port_; }
  // Writes the bytes as the delivery says, then runs `then`. The link is one
  // stream: a delivery that pauses between its pieces holds back whatever
  // is sent after it, as a stalled connection does; only its delay comes
  // before it takes its place in the stream.
  void deliver(const std::string& bytes, const Delivery& delivery, std::function<void()> then = {});
  // What the link writes from now on waits for its close.
  void holdForTheClose();
  // What the link writes from now on waits, in order, until release(): a
  // link slow from here on while the others are not.
  void hold();
  void release();
  // Lets through what it holds up to and with the first frame of `code`,
  // holding the rest; false, letting nothing through, when it holds none.
  bool releaseThrough(int code);
  void close();
  // Ends the link with a reset instead of an orderly close: nothing queued
  // leaves, and the client's next read fails with ECONNRESET.
  void reset();
  // The link goes dead with its socket left open, as behind a pulled cable
  // or in a controller that hangs: nothing leaves on it any more, and what
  // arrives is recorded but never handled, so nothing is answered.
  void hang();

 private:
  enum class Phase { AwaitStart, AwaitAnswer, Ready, Closed };

  // A firmware file the controller pulls from the client.
  struct Pull {
    int code = 0;
    std::vector<std::string> fields;
    std::int64_t size = -1;  // until "$80" announced it
    std::string data;
    std::uint64_t generation = 0;
  };

  void readAll();
  void handle(const std::string& body);
  void handshake(int code, const std::vector<std::string>& fields);
  void command(int code, const std::vector<std::string>& fields);
  // The machine's part of a command: it handles it and answers as `script` says.
  void carryOut(int code, const std::vector<std::string>& fields, const std::optional<ReplyScript>& script);
  // Another link's money operation is open, and this command would steer it.
  bool operationOfAnother(int code) const;
  // What the holder of a file the client pulls answers (116, 117, 118).
  std::optional<std::string> serveFile(int code, const std::vector<std::string>& fields);
  void startPull(int code, const std::vector<std::string>& fields, const std::string& path);
  void pullSize(const std::vector<std::string>& fields);
  void requestBlock();
  void finishPull(std::optional<std::string> file);
  // Bytes waiting for their turn in the stream, cut into pieces `gapMs` apart.
  struct Outgoing {
    std::string bytes;
    std::vector<std::size_t> cuts;
    int gapMs = 0;
    std::function<void()> then;
  };

  void send(const std::string& bytes);
  void enqueue(Outgoing outgoing);
  // Writes what is queued until a piece has to wait for its gap.
  void writeQueued();
  void writePiece(std::size_t done);
  // Writes now, or adds to what waits for the close.
  void write(const std::string& bytes);
  void writeToSocket(const std::string& bytes);

  ControllerServer& server_;
  QPointer<QTcpSocket> socket_;
  Port port_;
  Phase phase_ = Phase::AwaitStart;
  std::int32_t challenge_ = 0;
  wire::FrameReader reader_;
  std::string served_ = std::string(1, '\0');  // the file the client pulls
  std::optional<Pull> pull_;
  std::uint64_t pullGeneration_ = 0;
  std::deque<Outgoing> outgoing_;
  bool pausing_ = false;                // the front of `outgoing_` waits between two pieces
  std::optional<std::string> held_;     // what waits for the close
  std::optional<std::string> holding_;  // what waits for release()
  bool hung_ = false;
};

}  // namespace standins::controller
