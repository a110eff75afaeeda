#pragma once
// The machine stand-in: a controller that speaks the controller protocol
// over real TCP on loopback, for in-process tests and for the `TWarden`
// program. It listens on a host port and an office port, checks the
// challenge handshake against its seed, answers every command from its cash
// machine, pushes the machine's events to every accepted link, serves and
// pulls files, and can be scripted:
//
//   ControllerServer server;
//   server.setSeed(1234567);
//   server.listen();                                   // ports chosen by the system
//   server.script(C_DISABLE, ReplyScript::answer("$9|0|5|X#"));  // instead of the machine
//   server.script(C_PAY, ReplyScript::withhold());
//   server.script(C_ENABLE, ReplyScript::close(300));  // the link drops during the wait
//   server.script(C_GETCURRENTLEVEL, ReplyScript::reset());  // the link is reset as it comes
//   server.script(C_RESET, ReplyScript::delayed(7000));  // the machine's reply, late
//   server.script(C_ENABLE, ReplyScript::slow(7000));    // the machine acts late, and answers then
//   server.script(C_TOTALIZE, ReplyScript::lost());    // the machine acts, its reply is lost
//   server.script(C_TOTALIZE, ReplyScript::burst());   // reply, events and close in one write
//   server.script(ControllerServer::kEveryCode, ReplyScript::delayed(3000));  // every command, late
//   server.push("$106|3#");                            // any bytes, to every accepted link
//   server.push("$9|1#", Delivery::split({3}, 20));    // one frame in two writes
//   server.push("$106|2#$107|500|0|1#");               // two frames glued in one write
//   server.waitForCommand(C_PAY);                      // pumps the event loop until it came
//   server.closeLinks();                               // the peer closes
//   server.resetLinks();                               // the link is reset (RST)
//   server.holdForTheClose();                          // what follows leaves with the close
//   server.hangLinks();                                // the links go dead, their sockets open
//   server.machine().insert(2000, false);              // a customer inserts a 20-euro note
//   server.delayEvents(E_DISABLED, 1500);              // the next end comes 1,5 s behind the rest
//   server.holdLinkFrom(0, E_STATECHANGE);             // the first link slow from the next state on
//   server.releaseHeldLinkThrough(E_DISABLED);         // ... its frames through the next end arrive
//   server.repeatState(10000);                         // the state reported again every 10 s
//
// The machine serves one operator at a time: while the money operation one
// link opened is open, the money commands of any other link are refused
// (error 37, the machine not free), as the controller refuses them.
//
// Delays run on `timeline()`; `timeline().setManual(true)` holds them until
// the test calls `timeline().advance(ms)`.
//
// The seed is a secret shared with the client: nothing here logs it.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standins/controller/CashMachine.h"
#include "standins/controller/CommandDesk.h"
#include "standins/controller/Timeline.h"
#include "wire/Codes.h"

class QTcpServer;

namespace standins::controller {

class ControllerLink;

// How bytes leave: after `delayMs`, cut at the byte offsets of `cuts` into
// separate writes that are `gapMs` apart. A link is one stream: while it
// pauses between two pieces, whatever else it sends waits behind them. With
// `withTheClose` they and everything the link writes after them wait for the
// link's close and leave with it in one write, as a burst that a client reads
// in one go.
struct Delivery {
  int delayMs = 0;
  std::vector<std::size_t> cuts;
  int gapMs = 0;
  bool withTheClose = false;

  static Delivery after(int delayMs) { return {delayMs, {}, 0}; }
  static Delivery split(std::vector<std::size_t> cuts, int gapMs) { return {0, std::move(cuts), gapMs}; }
  static Delivery heldForTheClose() { return {0, {}, 0, true}; }
};

// What the controller does with the next commands of one code; the file
// requests of a client (116, 117) are scripted the same way, so a block
// can arrive late or in pieces.
struct ReplyScript {
  enum Action {
    Answer,    // send `bytes`, or the machine's own reply when there are none
    Withhold,  // send nothing at all
    Close,     // close the link (after the delivery's delay) instead of answering
    Reset,     // reset the link (RST) instead of answering, as Close does
    Lost,      // the machine handles the command and its events go out; the reply never does
    Slow,      // the machine handles the command, and answers it, only after the delivery's delay
  };
  Action action = Answer;
  // Bytes sent instead of the machine's reply; they may hold several frames,
  // half a frame or anything else. Scripted bytes, Withhold, Close and Reset
  // leave the machine out: it does not see the command.
  std::optional<std::string> bytes;
  Delivery delivery;
  int uses = -1;  // commands it serves; -1 for every one

  static ReplyScript answer(std::string bytes, int uses = -1, Delivery delivery = {}) {
    return {Answer, std::move(bytes), std::move(delivery), uses};
  }
  static ReplyScript withhold(int uses = -1) { return {Withhold, std::nullopt, {}, uses}; }
  static ReplyScript close(int delayMs = 0, int uses = -1) {
    return {Close, std::nullopt, Delivery::after(delayMs), uses};
  }
  static ReplyScript reset(int delayMs = 0, int uses = -1) {
    return {Reset, std::nullopt, Delivery::after(delayMs), uses};
  }
  // As a relay that drops the reply: the machine carries the command out.
  static ReplyScript lost(int uses = -1) { return {Lost, std::nullopt, {}, uses}; }
  // The machine's own reply, delivered as `delivery` says.
  static ReplyScript delivered(Delivery delivery, int uses = -1) {
    return {Answer, std::nullopt, std::move(delivery), uses};
  }
  static ReplyScript delayed(int delayMs, int uses = -1) { return delivered(Delivery::after(delayMs), uses); }
  // A controller slow to act: until it answers, the machine has not begun
  // what the command asks, and a command sent meanwhile finds it as it was.
  static ReplyScript slow(int delayMs, int uses = -1) { return {Slow, std::nullopt, Delivery::after(delayMs), uses}; }
  // The machine's own reply, held with the events that follow it until the
  // link closes: reply, events and close reach the client in one burst.
  static ReplyScript burst(int uses = -1) { return delivered(Delivery::heldForTheClose(), uses); }
};

// The port a link came in on.
enum class Port { Host, Office };

// One frame a client sent after its handshake.
struct ReceivedFrame {
  Port port = Port::Host;
  std::string body;  // between "$" and "#", UTF-8
  int code = -1;     // -1 when field 0 is no number
  std::vector<std::string> fields;
};

class ControllerServer : public QObject {
  Q_OBJECT
 public:
  explicit ControllerServer(const MachineConfig& config = MachineConfig::euro(), QObject* parent = nullptr);
  ~ControllerServer() override;

  // Listens on 127.0.0.1; 0 lets the system choose. False with
  // `errorString()` when a port is taken.
  bool listen(std::uint16_t hostPort = 0, std::uint16_t officePort = 0);
  QString errorString() const { return error_; }
  std::uint16_t hostPort() const;
  std::uint16_t officePort() const;

  // --- handshake ---------------------------------------------------------
  void setSeed(std::int32_t seed) { seed_ = seed; }
  std::int32_t seed() const { return seed_; }
  // The challenge of the next handshakes; random when never set.
  void setChallenge(std::int32_t challenge) { challenge_ = challenge; }
  void setProtocolVersion(int version) { version_ = version; }
  // Refuses every answer, right or wrong, with "$59|ErrStr#".
  void setRefuseHandshake(bool refuse) { refuse_ = refuse; }
  // Never answers "$47#".
  void setHandshakeSilent(bool silent) { silent_ = silent; }
  // Passes the handshake and then answers no command at all, as a
  // controller that stopped answering.
  void setCommandsSilent(bool silent) { commandsSilent_ = silent; }

  // --- replies -------------------------------------------------------------
  // A script for this code serves commands of any code.
  static constexpr int kEveryCode = -1;
  void script(int code, ReplyScript script);
  void clearScripts() { scripts_.clear(); }
  // How long a firmware command waits for the client's file before it
  // answers with a failure.
  void setPullTimeout(int ms) { pullTimeoutMs_ = ms; }
  // The most file bytes one block of a served file brings (1024 by
  // default), for a board whose blocks are shorter.
  void setBlockBytes(std::size_t bytes) { blockBytes_ = bytes; }

  // --- pushing ---------------------------------------------------------------
  // Writes the bytes to every link that passed the handshake; false when
  // there is none.
  bool push(const std::string& bytes, const Delivery& delivery = {});
  bool pushFrame(int code, const std::vector<std::string>& fields, const Delivery& delivery = {});
  // The property snapshot "$66|<22 values>#".
  bool pushProperties();
  // Closes every link, as a controller that goes away.
  void closeLinks();
  // Resets every link (RST), as a controller that restarts or a firewall
  // that drops the connection.
  void resetLinks();
  // What every accepted link writes from now on waits for its close and
  // leaves with it in one write.
  void holdForTheClose();
  // Every link goes dead with its socket left open (a cable pulled further
  // along, a controller that hangs): nothing more leaves on it, and what the
  // client sends is recorded but never answered. The machine goes on; links
  // opened later are alive.
  void hangLinks();
  // The next `uses` events of `code` the machine reports reach the links
  // `ms` late, behind what it reports meanwhile, as a controller whose end
  // of an operation comes after the rest it left.
  void delayEvents(int code, int ms, int uses = 1);
  // The next `uses` events of `code` the machine reports reach the links
  // as `bytes` in their place (a frame the client cannot decode, say).
  void replaceEvents(int code, std::string bytes, int uses = 1);
  // From the next event of `code` the machine reports on, that event
  // included, what the accepted link `index` writes (0 the first accepted
  // of those still open) waits, in order, until releaseHeldLink(): a link
  // slow from there on while the others are not.
  void holdLinkFrom(std::size_t index, int code);
  void releaseHeldLink();
  // The held link lets through, in order, what it holds up to and with the
  // first frame of `code`, and goes on holding the rest: a slow link whose
  // frames arrive one by one. False, letting nothing through, when it holds
  // no such frame.
  bool releaseHeldLinkThrough(int code);
  // A link holds what it writes.
  bool linkHeld() const { return held_ != nullptr; }
  // The machine reports the state it stands in again every `everyMs`
  // (0: no more), as a controller that chatters; each report is news to
  // no one.
  void repeatState(int everyMs);

  // --- observing ------------------------------------------------------------
  const std::vector<ReceivedFrame>& received() const { return received_; }
  void clearReceived() { received_.clear(); }
  // Pumps the event loop until `done` holds; false after `timeoutMs`.
  bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
  // Until `received()` holds a frame of `code` (`clearReceived` first to
  // wait for a new one).
  bool waitForCommand(int code, int timeoutMs = 5000);
  int linkCount() const;
  int acceptedLinkCount() const;

  // --- the machine ------------------------------------------------------------
  CashMachine& machine() { return machine_; }
  CommandDesk& desk() { return desk_; }
  Timeline& timeline() { return timeline_; }

 signals:
  void linkOpened();
  void linkClosed();
  void handshakeFinished(bool accepted);
  // A frame from a client after its handshake (commands and file requests).
  void frameReceived(const QString& body);
  // An event frame the machine pushed.
  void eventPushed(const QString& frame);

 private:
  friend class ControllerLink;

  void accept(QTcpServer* server, Port port);
  void forget(ControllerLink* link);
  // The script for a command of `code`, used up by this call.
  std::optional<ReplyScript> takeScript(int code);
  void record(Port port, const std::string& body, int code, const std::vector<std::string>& fields);
  void reportEvent(const std::string& frame);
  void deliverEvent(const std::string& frame);
  std::int32_t nextChallenge();
  LinkFacts facts() const;

  CashMachine machine_;
  CommandDesk desk_;
  Timeline timeline_;
  QTcpServer* hostServer_;
  QTcpServer* officeServer_;
  QString error_;
  std::vector<ControllerLink*> links_;
  std::vector<std::pair<int, ReplyScript>> scripts_;
  std::vector<ReceivedFrame> received_;
  struct EventDelay {
    int code, ms, uses;
  };
  std::vector<EventDelay> eventDelays_;
  struct EventReplacement {
    int code;
    std::string bytes;
    int uses;
  };
  std::vector<EventReplacement> eventReplacements_;
  struct LinkHold {
    std::size_t index;
    int code;
  };
  std::optional<LinkHold> linkHold_;
  ControllerLink* held_ = nullptr;  // the link holding what it writes
  int stateRepeats_ = 0;            // a later call of repeatState ends the earlier one's reports
  std::int32_t seed_ = 1234567;
  std::optional<std::int32_t> challenge_;
  int version_ = 5;
  bool refuse_ = false;
  bool silent_ = false;
  bool commandsSilent_ = false;
  int pullTimeoutMs_ = 5000;
  std::size_t blockBytes_ = wire::kMaxBlockBytes;
  // The link whose money operation (by its number) is open, if any.
  const ControllerLink* operator_ = nullptr;
  int operatorOperation_ = 0;
};

}  // namespace standins::controller
