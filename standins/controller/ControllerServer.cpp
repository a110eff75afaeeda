/*
 * Runs two loopback listeners and turns each connection into a ControllerLink, which calls back
 * here for scripts, recording and removal. Machine events enter through the sink set in the
 * constructor, pass reportEvent(), where they may be delayed, and then deliverEvent(), where a
 * link may be put on hold or the bytes replaced, before they go to the accepted links. Timed work
 * runs on `timeline_`, so a test can drive it by hand. Everything relies on the Qt event loop,
 * which waitUntil() pumps for callers that block.
 */
#include "standins/controller/ControllerServer.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "standins/controller/ControllerLink.h"
#include "wire/Codes.h"
#include "wire/FrameWriter.h"

namespace standins::controller {

ControllerServer::ControllerServer(const MachineConfig& config, QObject* parent)
    : QObject(parent),
      machine_(config),
      desk_(machine_),
      hostServer_(new QTcpServer(this)),
      officeServer_(new QTcpServer(this)) {
  connect(hostServer_, &QTcpServer::newConnection, this, [this] { accept(hostServer_, Port::Host); });
  connect(officeServer_, &QTcpServer::newConnection, this, [this] { accept(officeServer_, Port::Office); });
  machine_.setEventSink([this](const std::string& frame) { reportEvent(frame); });
  machine_.setScheduler([this](int ms, std::function<void()> next) { timeline_.after(ms, this, std::move(next)); });
}

ControllerServer::~ControllerServer() {
  // The list is emptied before the links are deleted, so a forget() that arrives during a deletion
  // finds nothing and returns without emitting linkClosed().
  auto links = std::move(links_);
  links_.clear();
  for (auto* link : links) delete link;
}

// Both ports open or neither stays open: when the second fails, the first is closed again.
bool ControllerServer::listen(std::uint16_t hostPort, std::uint16_t officePort) {
  for (auto [server, port] : {std::pair{hostServer_, hostPort}, std::pair{officeServer_, officePort}}) {
    if (!server->listen(QHostAddress::LocalHost, port)) {
      error_ = server->errorString();
      hostServer_->close();
      officeServer_->close();
      return false;
    }
  }
  error_.clear();
  return true;
}

std::uint16_t ControllerServer::hostPort() const { return hostServer_->serverPort(); }
std::uint16_t ControllerServer::officePort() const { return officeServer_->serverPort(); }

void ControllerServer::accept(QTcpServer* server, Port port) {
  while (server->hasPendingConnections()) {
    links_.push_back(new ControllerLink(*this, server->nextPendingConnection(), port));
    emit linkOpened();
  }
}

void ControllerServer::forget(ControllerLink* link) {
  auto it = std::find(links_.begin(), links_.end(), link);
  // A link already removed ends here, so linkClosed() is emitted once per link however often this
  // is called.
  if (it == links_.end()) return;
  links_.erase(it);
  // An operation whose client went away is any client's to end.
  if (operator_ == link) operator_ = nullptr;
  // Clearing this keeps releaseHeldLink() off a link that is gone, and lets a later holdLinkFrom()
  // take effect.
  if (held_ == link) held_ = nullptr;
  emit linkClosed();
}

void ControllerServer::script(int code, ReplyScript script) {
  // Zero must be dropped here: takeScript() counts down positive values alone, so a stored 0 would
  // serve for ever, as -1 does.
  if (script.uses == 0) return;
  scripts_.emplace_back(code, std::move(script));
}

std::optional<ReplyScript> ControllerServer::takeScript(int code) {
  // The latest script for a code, or for every code, wins over older ones.
  for (auto it = scripts_.rbegin(); it != scripts_.rend(); ++it) {
    if (it->first != code && it->first != kEveryCode) continue;
    ReplyScript script = it->second;
    // A reverse iterator's base() points one element past it, so std::next(it).base() is the
    // matched element itself. With `uses` 2 the first call leaves 1 and the second reaches 0 and
    // erases; the copy above outlives the erase.
    if (it->second.uses > 0 && --it->second.uses == 0) scripts_.erase(std::next(it).base());
    return script;
  }
  return std::nullopt;
}

bool ControllerServer::push(const std::string& bytes, const Delivery& delivery) {
  bool any = false;
  for (auto* link : links_) {
    if (!link->accepted()) continue;
    link->deliver(bytes, delivery);
    any = true;
  }
  return any;
}

// False means either that the fields could not be encoded or that no link was accepted.
bool ControllerServer::pushFrame(int code, const std::vector<std::string>& fields, const Delivery& delivery) {
  auto frame = wire::encodeFrame(code, fields);
  return frame && push(*frame, delivery);
}

bool ControllerServer::pushProperties() { return pushFrame(wire::C_GETALLPROPERTY, machine_.propertyFields()); }

void ControllerServer::closeLinks() {
  // Works on a copy, because a forget() during the loop erases from `links_` and would invalidate
  // its iterators.
  auto links = links_;
  for (auto* link : links) link->close();
}

void ControllerServer::resetLinks() {
  auto links = links_;
  for (auto* link : links) link->reset();
}

void ControllerServer::hangLinks() {
  for (auto* link : links_) link->hang();
}

void ControllerServer::delayEvents(int code, int ms, int uses) {
  if (uses != 0) eventDelays_.push_back({code, ms, uses});
}

void ControllerServer::replaceEvents(int code, std::string bytes, int uses) {
  if (uses != 0) eventReplacements_.push_back({code, std::move(bytes), uses});
}

void ControllerServer::holdLinkFrom(std::size_t index, int code) { linkHold_ = LinkHold{index, code}; }

void ControllerServer::releaseHeldLink() {
  // A hold still waiting for its event is dropped too, so it cannot start after the release.
  linkHold_.reset();
  if (auto* link = std::exchange(held_, nullptr)) link->release();
}

bool ControllerServer::releaseHeldLinkThrough(int code) { return held_ && held_->releaseThrough(code); }

void ControllerServer::repeatState(int everyMs) {
  // Each call takes a new number, and a pending tick whose number is outdated stops. After a first
  // repeatState(10000) takes 1, repeatState(0) makes it 2, and the waiting tick compares 1 with 2
  // and returns. A live tick calls this method again and so renews its own number.
  const int repeats = ++stateRepeats_;
  if (everyMs <= 0) return;
  timeline_.after(everyMs, this, [this, repeats, everyMs] {
    if (repeats != stateRepeats_) return;
    machine_.setState(machine_.state());
    repeatState(everyMs);
  });
}

void ControllerServer::reportEvent(const std::string& frame) {
  // An event frame is "$<code>|...#".
  const int code = std::atoi(frame.c_str() + 1);
  // The oldest matching delay is used up first, unlike scripts, where the latest wins.
  const auto delay =
      std::find_if(eventDelays_.begin(), eventDelays_.end(), [code](const EventDelay& d) { return d.code == code; });
  if (delay == eventDelays_.end()) return deliverEvent(frame);
  // The frame is captured by value, since the reference may be gone when the timer fires. Holds
  // and replacements are looked up at that later time.
  timeline_.after(delay->ms, this, [this, frame] { deliverEvent(frame); });
  if (delay->uses > 0 && --delay->uses == 0) eventDelays_.erase(delay);
}

void ControllerServer::deliverEvent(const std::string& frame) {
  const int code = std::atoi(frame.c_str() + 1);
  std::vector<ControllerLink*> accepted;
  for (auto* link : links_)
    if (link->accepted()) accepted.push_back(link);
  // The hold starts before the frame is delivered, so this event is the first thing held back. It
  // matches the machine's own code, even if the bytes are replaced below.
  if (linkHold_ && linkHold_->code == code) {
    if (linkHold_->index < accepted.size() && !held_) {
      held_ = accepted[linkHold_->index];
      held_->hold();
    }
    // The request is spent by this event even when the index was out of range or another link was
    // already held.
    linkHold_.reset();
  }
  std::string bytes = frame;
  const auto replacement = std::find_if(eventReplacements_.begin(), eventReplacements_.end(),
                                        [code](const EventReplacement& r) { return r.code == code; });
  if (replacement != eventReplacements_.end()) {
    bytes = replacement->bytes;
    if (replacement->uses > 0 && --replacement->uses == 0) eventReplacements_.erase(replacement);
  }
  for (auto* link : accepted) link->deliver(bytes, {});
  // Observers get the machine's original frame, also when the links were sent replacement bytes.
  emit eventPushed(QString::fromStdString(frame));
}

void ControllerServer::holdForTheClose() {
  for (auto* link : links_)
    if (link->accepted()) link->holdForTheClose();
}

void ControllerServer::record(Port port, const std::string& body, int code, const std::vector<std::string>& fields) {
  // Stored before the signal, so a condition checked in waitUntil() already sees the new frame.
  received_.push_back({port, body, code, fields});
  emit frameReceived(QString::fromStdString(body));
}

bool ControllerServer::waitUntil(const std::function<bool()>& done, int timeoutMs) {
  if (done()) return true;
  QEventLoop loop;
  auto check = [&] {
    if (done()) loop.quit();
  };
  // Every change the condition may look at comes with one of these signals;
  // the short poll covers conditions on anything else.
  const QMetaObject::Connection connections[] = {
      connect(this, &ControllerServer::frameReceived, &loop, check),
      connect(this, &ControllerServer::linkOpened, &loop, check),
      connect(this, &ControllerServer::linkClosed, &loop, check),
      connect(this, &ControllerServer::handshakeFinished, &loop, check),
      connect(this, &ControllerServer::eventPushed, &loop, check),
  };
  QTimer poll;
  connect(&poll, &QTimer::timeout, &loop, check);
  poll.start(10);
  // This limit runs on real time, not on `timeline_`: with a manual timeline, waiting here does
  // not move the held delays forward.
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
  for (const auto& c : connections) disconnect(c);
  // Checked once more, so a condition met just as the time ran out still counts.
  return done();
}

bool ControllerServer::waitForCommand(int code, int timeoutMs) {
  return waitUntil(
      [this, code] {
        return std::any_of(received_.begin(), received_.end(), [code](const auto& f) { return f.code == code; });
      },
      timeoutMs);
}

int ControllerServer::linkCount() const { return static_cast<int>(links_.size()); }

int ControllerServer::acceptedLinkCount() const {
  return static_cast<int>(std::count_if(links_.begin(), links_.end(), [](auto* l) { return l->accepted(); }));
}

std::int32_t ControllerServer::nextChallenge() {
  if (challenge_) return *challenge_;
  // The upper bound is exclusive, giving 1 to 999999 and never 0.
  return static_cast<std::int32_t>(QRandomGenerator::global()->bounded(1, 1000000));
}

LinkFacts ControllerServer::facts() const { return {hostPort(), officePort(), seed_, version_}; }

}  // namespace standins::controller
