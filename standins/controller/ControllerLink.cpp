/*
 * Runs one client connection, from the challenge handshake through commands and file transfers to
 * the close. Incoming bytes are cut into frames or file blocks in readAll, and a command passes
 * the server's scripts before the desk answers it. Replies go through a queue that can delay them
 * or split them into pieces, then through up to two holding buffers, and only then to the socket.
 * The machine, desk, scripts and current operator belong to the server and are shared by its
 * links. Delayed work can outlive a link, so each timer callback checks a guarded pointer first.
 */
#include "standins/controller/ControllerLink.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QTcpSocket>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "standins/controller/MachineErrors.h"
#include "wire/Codes.h"
#include "wire/FieldValues.h"
#include "wire/FileTransfer.h"
#include "wire/FrameWriter.h"
#include "wire/Handshake.h"

namespace standins::controller {

using namespace wire;

namespace {

std::string at(const std::vector<std::string>& f, std::size_t i) { return i < f.size() ? f[i] : std::string(); }

// Fields that cannot be encoded give an empty text, which writeToSocket drops, so nothing broken
// goes out.
std::string frame(int code, const std::vector<std::string>& fields = {}) {
  return encodeFrame(code, fields).value_or(std::string());
}

// The commands that start, steer or end a money operation.
bool movesMoney(int code) {
  // Used twice: to turn away a client while another one's operation is open, and to decide who
  // becomes the operator. A new command that can open an operation has to be listed here, or its
  // sender is not recorded as the operator.
  switch (code) {
    case C_ACCEPTPENDING:
    case C_CLOSEALL:
    case C_DISABLE:
    case C_EMPTYDEVICE:
    case C_EMPTYDEVICESPECIFIC:
    case C_ENABLE:
    case C_PAY:
    case C_PAYSPECIFIC:
    case C_PAYSPECIFICEX:
    case C_REJECTPENDING:
    case C_RESET:
    case C_TOTALIZE:
    case C_DISCARDOPERATION:
    case C_SETREFILL:
      return true;
    default:
      return false;
  }
}

}  // namespace

ControllerLink::ControllerLink(ControllerServer& server, QTcpSocket* socket, Port port)
    : QObject(&server), server_(server), socket_(socket), port_(port) {
  // The link becomes the socket's parent and the server the link's, so deleting the link also
  // deletes its socket.
  socket->setParent(this);
  // Turns off the delay that gathers small writes; otherwise the pieces of a split reply could be
  // joined on the way.
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  connect(socket, &QTcpSocket::readyRead, this, &ControllerLink::readAll);
  connect(socket, &QTcpSocket::disconnected, this, [this] {
    phase_ = Phase::Closed;
    // The server drops its reference before the deletion. That is deferred, because this runs
    // inside a signal of the socket the link owns.
    server_.forget(this);
    deleteLater();
  });
}

// From here on the output collects in held_ until close sends it together with the end of the
// connection. A second call keeps what is already collected.
void ControllerLink::holdForTheClose() {
  if (!held_) held_.emplace();
}

// Collects output in holding_ until release or releaseThrough lets it go. It is separate from
// held_, which waits for the close.
void ControllerLink::hold() {
  if (!holding_) holding_.emplace();
}

void ControllerLink::release() {
  // The exchange empties holding_ before write runs, so the bytes go on to held_ or the socket
  // instead of back into the same buffer.
  if (holding_) write(*std::exchange(holding_, std::nullopt));
}

// Lets the held bytes go up to and including the first frame with this code, and keeps holding the
// rest. With "$5|a#$7|b#$9|c#" held, code 7 sends "$5|a#$7|b#" and leaves "$9|c#". Returns false,
// with nothing sent, if no complete frame has that code.
bool ControllerLink::releaseThrough(int code) {
  if (!holding_) return false;
  // A frame is "$<code>|...#" and ends at its first "#".
  for (std::size_t start = holding_->find('$'); start != std::string::npos; start = holding_->find('$', start + 1)) {
    const std::size_t end = holding_->find('#', start);
    if (end == std::string::npos) return false;
    // The conversion starts after the "$" and stops at the first character that is no digit, so it
    // reads just the code.
    if (std::atoi(holding_->c_str() + start + 1) != code) continue;
    const std::string through = holding_->substr(0, end + 1);
    holding_->erase(0, end + 1);
    if (held_)
      *held_ += through;
    else
      writeToSocket(through);
    return true;
  }
  return false;
}

void ControllerLink::close() {
  if (phase_ == Phase::Closed) return;
  // Bytes under hold must move on first: after this they either join held_ or are already with the
  // socket. The phase is set next, so a repeated call returns at once and readAll stops.
  release();
  phase_ = Phase::Closed;
  if (held_) {
    // Corked, the bytes wait in the system until the close sends them in
    // one segment with its FIN: the client finds them and the end of the
    // link at once.
    if (socket_ && socket_->socketDescriptor() >= 0) {
      const int on = 1;
      ::setsockopt(static_cast<int>(socket_->socketDescriptor()), IPPROTO_TCP, TCP_CORK, &on, sizeof on);
    }
    writeToSocket(*std::exchange(held_, std::nullopt));
  }
  // Whatever is still to be written leaves first.
  if (socket_) socket_->disconnectFromHost();
}

void ControllerLink::reset() {
  if (phase_ == Phase::Closed) return;
  phase_ = Phase::Closed;
  // What was saved for the close is dropped, since an abortive end delivers nothing more.
  held_.reset();
  if (!socket_) return;
  // A zero linger time makes the close send RST, as a controller that
  // restarts or a firewall that drops the connection does.
  if (socket_->socketDescriptor() >= 0) {
    const linger abortive{1, 0};
    ::setsockopt(static_cast<int>(socket_->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
  }
  socket_->abort();
}

void ControllerLink::hang() {
  // The socket stays connected and input is still read, and commands of a ready link are still
  // recorded, but writeToSocket now discards all output. The client sees a peer that has gone
  // quiet.
  hung_ = true;
  outgoing_.clear();
  held_.reset();
}

// Has no cuts, so the bytes leave in one piece, but still behind any frame that is waiting in the
// queue.
void ControllerLink::send(const std::string& bytes) { enqueue({bytes, {}, 0, {}}); }

// Sends a reply after its delay, with its cuts and gaps; then runs once the last piece has been
// written. If the link is gone by the time the delay ends, then runs anyway, so the machine's
// follow-up does not depend on the client staying.
void ControllerLink::deliver(const std::string& bytes, const Delivery& delivery, std::function<void()> then) {
  QPointer<ControllerLink> self(this);
  auto start = [self, bytes, delivery, then] {
    if (!self) {
      if (then) then();
      return;
    }
    if (delivery.withTheClose) self->holdForTheClose();
    self->enqueue({bytes, delivery.cuts, delivery.gapMs, then});
  };
  if (delivery.delayMs <= 0)
    start();
  else
    server_.timeline_.after(delivery.delayMs, &server_, start);
}

void ControllerLink::enqueue(Outgoing outgoing) {
  outgoing_.push_back(std::move(outgoing));
  writeQueued();
}

// Sends whole entries until one has to wait between its pieces. While pausing_ is set nothing else
// starts, so a later frame cannot land in the middle of a split one.
void ControllerLink::writeQueued() {
  while (!pausing_ && !outgoing_.empty()) writePiece(0);
}

void ControllerLink::writePiece(std::size_t done) {
  Outgoing& front = outgoing_.front();
  const auto& cuts = front.cuts;
  // The cuts are byte offsets in rising order, and done counts the pieces already sent. Ten bytes
  // with cuts 3 and 7 leave as bytes 0 to 2, 3 to 6 and 7 to 9. A cut past the end is limited to
  // the size and gives an empty piece.
  const auto from = done == 0 ? std::size_t{0} : std::min(cuts[done - 1], front.bytes.size());
  const auto to = done < cuts.size() ? std::max(from, std::min(cuts[done], front.bytes.size())) : front.bytes.size();
  write(front.bytes.substr(from, to - from));
  if (done >= cuts.size()) {
    // The entry leaves the queue and the pause ends before the callback runs, because the callback
    // may queue more output and needs the queue in order.
    auto then = std::move(front.then);
    outgoing_.pop_front();
    pausing_ = false;
    if (then) then();
    return;
  }
  pausing_ = true;
  QPointer<ControllerLink> self(this);
  // The callback is copied into the timer, since the queue entry disappears together with the
  // link.
  server_.timeline_.after(front.gapMs, &server_, [self, done, then = front.then] {
    if (!self) {
      if (then) then();  // the machine goes on after its reply, also when the link went away
      return;
    }
    self->writePiece(done + 1);
    self->writeQueued();
  });
}

void ControllerLink::write(const std::string& bytes) {
  // The order of the two buffers matters: a link that holds and also waits for its close collects
  // in holding_ first, and those bytes reach held_ on release.
  if (holding_)
    *holding_ += bytes;
  else if (held_)
    *held_ += bytes;
  else
    writeToSocket(bytes);
}

void ControllerLink::writeToSocket(const std::string& bytes) {
  if (hung_ || !socket_ || socket_->state() != QAbstractSocket::ConnectedState || bytes.empty()) return;
  socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  // Pushes the bytes to the system now, so that two pieces are not merged in the socket's own
  // buffer.
  socket_->flush();
}

void ControllerLink::readAll() {
  if (!socket_) return;
  const QByteArray bytes = socket_->readAll();
  reader_.append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  while (phase_ != Phase::Closed) {
    const auto buffered = reader_.buffered();
    // File blocks and frames share one stream. A block is expected only during a pull whose size
    // is known, and only if the next byte is the block marker; otherwise the bytes are read as a
    // frame.
    if (pull_ && pull_->size > 0 && !buffered.empty() && buffered.front() == kBlockMarker) {
      // The length of the block follows from what is still to come: with 900 of 1000 bytes
      // received, at most 100 more are taken, and never more than kMaxBlockBytes.
      const auto missing = static_cast<std::size_t>(pull_->size) - pull_->data.size();
      auto block = reader_.takeBlock(std::min(missing, kMaxBlockBytes));
      if (!block) return;  // the rest of the block is still on its way
      pull_->data += *block;
      if (pull_->data.size() < static_cast<std::size_t>(pull_->size)) {
        requestBlock();
      } else {
        send(frame(C_ENDFILE));
        // The data is passed by value, so the copy exists before finishPull moves the pull away.
        finishPull(pull_->data);
      }
      continue;
    }
    auto taken = reader_.next();
    if (taken.kind == TakenFrame::Incomplete) return;
    // Anything that is neither a frame nor incomplete is passed over, and the loop goes on. The
    // phase is tested again on each round because handling a frame can close the link.
    if (taken.kind == TakenFrame::Frame) handle(taken.body);
  }
}

void ControllerLink::handle(const std::string& body) {
  auto fields = splitBody(body);
  // A code that is no number becomes -1: the message is still recorded on a ready link, but no
  // command is run for it.
  const auto code = strictInt32(fields.front()).value_or(-1);
  if (phase_ != Phase::Ready) {
    if (!hung_) handshake(code, fields);
    return;
  }
  server_.record(port_, body, code, fields);
  // Recording comes first, so the server also sees the commands that a hung link leaves
  // unanswered.
  if (hung_) return;
  // The size of a file is the client's answer to our own request, so it goes to the pull and not
  // to the desk.
  if (code == C_FILESIZE)
    pullSize(fields);
  else if (code >= 0)
    command(code, fields);
}

// Moves from AwaitStart to AwaitAnswer to Ready, one message per step. A message that does not fit
// the current phase is ignored without a reply and leaves the phase as it is.
void ControllerLink::handshake(int code, const std::vector<std::string>& fields) {
  if (phase_ == Phase::AwaitStart && code == C_STARTCNT) {
    if (server_.silent_) return;
    challenge_ = server_.nextChallenge();
    phase_ = Phase::AwaitAnswer;
    send(frame(C_CNT, {number(challenge_)}));
    return;
  }
  if (phase_ != Phase::AwaitAnswer || code != C_CNT) return;
  const auto answer = strictInt32(at(fields, 1));
  const auto expected = challengeAnswer(challenge_, server_.seed_);
  // The answer must equal the one computed from this link's challenge and the server's seed. With
  // refuse_ set even a correct answer is turned away.
  if (!server_.refuse_ && answer && expected && *answer == *expected) {
    phase_ = Phase::Ready;
    send(frame(C_CNTOK, {number(server_.version_)}));
    emit server_.handshakeFinished(true);
    return;
  }
  send(frame(C_ERROR, {kRefusalText}));
  emit server_.handshakeFinished(false);
  close();
}

// True only while the operation open now is the one the recorded operator began. If another link
// began operation 4, this one is turned away while 4 is open; if the machine has moved on to 5
// without a new operator being recorded, the old record blocks nobody.
bool ControllerLink::operationOfAnother(int code) const {
  const CashMachine& machine = server_.machine_;
  return movesMoney(code) && machine.operationOpen() && server_.operator_ && server_.operator_ != this &&
         server_.operatorOperation_ == machine.operation().number;
}

void ControllerLink::command(int code, const std::vector<std::string>& fields) {
  if (server_.commandsSilent_) return;
  CashMachine& machine = server_.machine_;
  // Comes before the script lookup, so a command turned away here does not ask for a script.
  if (operationOfAnother(code)) {
    deliver(failureReply(code, kErrNotIdle, machine.errorText(kErrNotIdle)).value_or(std::string()), {});
    return;
  }
  auto script = server_.takeScript(code);
  // The command is dropped before it reaches the desk, so the machine does not change. A Lost
  // script, by contrast, carries the command out and drops only the reply.
  if (script && script->action == ReplyScript::Withhold) return;
  if (script && (script->action == ReplyScript::Close || script->action == ReplyScript::Reset)) {
    QPointer<ControllerLink> self(this);
    const bool reset = script->action == ReplyScript::Reset;
    server_.timeline_.after(script->delivery.delayMs, &server_, [self, reset] {
      if (!self) return;
      if (reset)
        self->reset();
      else
        self->close();
    });
    return;
  }
  // Scripted bytes stand in for the reply, and the command itself is not carried out.
  if (script && script->bytes) {
    deliver(*script->bytes, script->delivery);
    return;
  }
  if (script && script->action == ReplyScript::Slow) {
    QPointer<ControllerLink> self(this);
    server_.timeline_.after(script->delivery.delayMs, &server_, [self, code, fields] {
      // The wait comes before the command here. The script is not passed on, as its delay would
      // otherwise be applied to the reply a second time.
      if (self) self->carryOut(code, fields, std::nullopt);
    });
    return;
  }
  carryOut(code, fields, script);
}

void ControllerLink::carryOut(int code, const std::vector<std::string>& fields,
                              const std::optional<ReplyScript>& script) {
  CashMachine& machine = server_.machine_;
  const Delivery delivery = script ? script->delivery : Delivery{};
  // File requests are served from this link's own copy and do not go to the desk as commands.
  if (code == C_GETFILE || code == C_GETFILEBLOCK || code == C_ENDFILE) {
    if (auto bytes = serveFile(code, fields)) deliver(*bytes, delivery);
    return;
  }
  // A controller that numbers afresh may give the operation this command
  // begins the number of one an earlier operator began.
  const bool openBefore = machine.operationOpen();
  auto answer = server_.desk_.answer(code, fields, server_.facts());
  // The sender becomes the operator if its command opened an operation or changed the number of
  // the open one. A command that leaves the same operation open keeps the earlier operator.
  if (movesMoney(code) && machine.operationOpen() &&
      (!openBefore || server_.operatorOperation_ != machine.operation().number)) {
    server_.operator_ = this;
    server_.operatorOperation_ = machine.operation().number;
  }
  if (answer.pullPath) {
    startPull(code, fields, *answer.pullPath);
    return;
  }
  // The machine's follow-up work normally waits until the reply is written; with no reply to wait
  // for, it runs at once.
  if (!answer.reply || (script && script->action == ReplyScript::Lost)) {
    machine.runAfterReply();
    return;
  }
  deliver(*answer.reply, delivery, [&machine] { machine.runAfterReply(); });
}

std::optional<std::string> ControllerLink::serveFile(int code, const std::vector<std::string>& fields) {
  if (code == C_GETFILE) {
    // A file the board does not have is announced with the size 0.
    const std::string* file = server_.desk_.logFile(at(fields, 1));
    // Keeps a copy, so the blocks that follow stay consistent even if the logs are cleared during
    // the transfer.
    served_ = file ? *file : std::string();
    return frame(C_FILESIZE, {number(static_cast<std::int64_t>(served_.size()))});
  }
  if (code == C_GETFILEBLOCK) {
    // An offset before the start is as impossible as one past the end.
    const auto offset = strictInt32(at(fields, 1));
    if (!offset || *offset < 0) return std::nullopt;
    const std::string_view file(served_);
    // Cutting the file off behind the wanted block limits its length: with 400 bytes per block and
    // offset 400 the view ends at 800. At offset 800 of a 1000-byte file the limit of 1200 shrinks
    // to 1000, and the last block is shorter.
    return fileBlock(file.substr(0, static_cast<std::size_t>(*offset) + server_.blockBytes_), *offset);
  }
  served_.clear();
  return std::nullopt;
}

void ControllerLink::startPull(int code, const std::vector<std::string>& fields, const std::string& path) {
  // The size -1 means that the client has not announced it yet. The generation ties the timeout to
  // this pull: a timer started for pull 1 finds generation 2 and leaves the newer pull alone.
  pull_ = Pull{code, fields, -1, {}, ++pullGeneration_};
  send(frame(C_GETFILE, {path}));
  QPointer<ControllerLink> self(this);
  const auto generation = pull_->generation;
  server_.timeline_.after(server_.pullTimeoutMs_, &server_, [self, generation] {
    if (self && self->pull_ && self->pull_->generation == generation) self->finishPull(std::nullopt);
  });
}

void ControllerLink::pullSize(const std::vector<std::string>& fields) {
  // Without a pull, or once the size is known, a further announcement is ignored, so it cannot
  // change the length in the middle of a transfer.
  if (!pull_ || pull_->size >= 0) return;
  const auto size = strictInt32(at(fields, 1));
  // A size of 0 or less, or one that is no number, ends the pull without a file, and the desk then
  // refuses the command.
  if (!size || *size <= 0) {
    finishPull(std::nullopt);
    return;
  }
  pull_->size = *size;
  requestBlock();
}

void ControllerLink::requestBlock() {
  // The offset is the number of bytes received so far, so blocks are asked for one at a time and
  // in order.
  send(frame(C_GETFILEBLOCK, {number(static_cast<std::int64_t>(pull_->data.size()))}));
}

void ControllerLink::finishPull(std::optional<std::string> file) {
  // Needs a pull in progress. It is taken out before the reply is made, so the timeout that is
  // still pending finds none and cannot finish it twice.
  Pull pull = std::move(*pull_);
  pull_.reset();
  if (auto reply = server_.desk_.afterPull(pull.code, pull.fields, file)) send(*reply);
}

}  // namespace standins::controller
