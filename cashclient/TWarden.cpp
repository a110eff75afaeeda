#include "cashclient/TWarden.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <random>

#include "cashclient/HostUtils.h"
#include "cashclient/core/ReplyConversions.h"
#include "cashclient/core/Stopwatch.h"
#include "platform/clock/Clock.h"
#include "platform/forms/BlockingSleep.h"
#include "platform/forms/Wait.h"
#include "platform/process/Process.h"
#include "platform/winpath/WholeFile.h"
#include "platform/winpath/WinPath.h"
#include "wire/Codes.h"
#include "wire/ErrorCodes.h"
#include "wire/FieldValues.h"
#include "wire/FrameWriter.h"
#include "wire/MachineStates.h"

namespace tw {

using namespace wire;
namespace ws = platform::winsock;

namespace {

constexpr std::uint32_t kPauseAfterTerminateMs = 7000;
constexpr std::uint32_t kPauseAfterServiceStartMs = 3000;
constexpr int kSliceMs = 50;
constexpr int kEventPeriodMs = 50;
constexpr int kIdlePeriodMs = 500;

constexpr int kDefaultWait = -1;

constexpr std::int32_t kSpanish = 1;

bool validPort(std::int32_t port) { return port >= 1 && port <= 65535; }

}  // namespace

TWarden::TWarden(QObject* parent) : _TWarden(parent) {
  texts_.CarregarIdioma(kSpanish);
  WSock.setEvents({[this] { onConnect(); }, [this] { onClose(); },
                   [this](int number, const std::string& description) { onError(number, description); },
                   [this](std::size_t) {
                     lastHeardMs_ = platform::clock::monotonicMs();
                     decoder_.DataArrival();
                     // A reply to a command nobody waits for is taken as it comes.
                     if (!unawaited_.empty()) takeUnawaitedEnds();
                   }});
  // Only until Connect gives the real one.
  std::mt19937 generator(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
  std::uniform_real_distribution<double> random(0.0, 1.0);
  st_.SecuritySeed = static_cast<std::int32_t>(random(generator) * 9900001 + kMinSeed);
  Timer.setHandler([this] { Timer_Timer(); });
  Timer.setEnabled(false);
  Timer.setInterval(kEventPeriodMs);
  unawaitedTimer_.setHandler([this] { takeUnawaitedEnds(); });
  unawaitedTimer_.setInterval(kSliceMs);
  st_.Properties.InicialitzarPropietats();
}

TWarden::~TWarden() {
  Timer.setEnabled(false);
  WSock.setEvents({});
  WSock.close();
}

// ---------------------------------------------------------------- connection

bool TWarden::Connect(const std::string& HostIP, std::int32_t HostPort, std::int32_t OfficePort,
                      ConnTypes ConnectionType, std::int32_t SecuritySeed) {
  clearError();
  HostIP_ = HostIP;
  if (!validPort(HostPort) || !validPort(OfficePort) || HostPort == OfficePort) {
    AssignarError(kErrPortConfiguration);
    return false;
  }
  HostPort_ = HostPort;
  OfficePort_ = OfficePort;
  ConnectionType_ = ConnectionType;
  if (SecuritySeed < kMinSeed || SecuritySeed > kMaxSeed) {
    AssignarError(kErrSeedRange);
    return false;
  }
  st_.SecuritySeed = SecuritySeed;

  if (WSock.state() != ws::sckClosed || st_.SocketTancat) {
    Terminate();
    platform::forms::blockingSleep(kPauseAfterTerminateMs);
  }
  settleEarlierLinks();
  const std::int32_t port = ConnectionType_ == BackOffice ? OfficePort_ : HostPort_;
  WSock.setRemotePort(port);
  WSock.setRemoteHost(HostIP_);

  const bool local = EsHostLocal(HostIP_);
  int attempts = 4;
  if (local) {
    attempts = 1;
    if (!PortEscoltant(port) && !startService()) return false;
  }

  bool result = false;
  for (; attempts > 0; --attempts) {
    if (WSock.state() == ws::sckClosed) {
      st_.SocketTancat = false;
      st_.EstatComanda[C_CONNECT] = Esperant;
      WSock.connect();
      int wait = waits_.connectMs;
      EsperarResposta(C_CONNECT, wait);
    }
    if (st_.EstatComanda[C_CONNECT] == Correcta) {
      // The next connection frees the slots left busy here.
      if (WSock.state() != ws::sckConnected) return false;
      st_.EstatComanda[C_STARTCNT] = Esperant;
      WSock.sendData(*encodeFrame(C_STARTCNT));
      int wait = 0;
      EsperarResposta(C_STARTCNT, wait);
      if (st_.EstatComanda[C_STARTCNT] != Fallida) {
        result = true;
        break;
      }
      WSock.close();
      AssignarError(kErrServiceLink);
    } else {
      WSock.close();
      AssignarError(local ? kErrServiceNotFound : kErrServiceLink);
      result = false;
    }
  }
  st_.EstatComanda[C_STARTCNT] = Lliure;
  st_.EstatComanda[C_CONNECT] = Lliure;
  return result;
}

// The service takes both ports and the seed on its command line; the line is
// never logged, since the seed is the link's secret.
bool TWarden::startService() {
  const auto program = serviceProgram();
  if (program.empty()) {
    AssignarError(kErrServiceNotFound);
    return false;
  }
  const std::string argument = number(HostPort_) + "," + number(OfficePort_) + "," + number(st_.SecuritySeed);
  if (!platform::process::startProgram(program, {argument})) {
    AssignarError(kErrServiceNotFound);
    return false;
  }
  platform::forms::waitForMessages(0);
  clearError();
  platform::forms::blockingSleep(kPauseAfterServiceStartMs);
  return true;
}

void TWarden::Disconnect() {
  WSock.close();
  end_ = LinkEnd::Closed;
}

// What an earlier link reported and left queued (its close among it) is
// raised before the next link opens, so that none of it reaches, or ends,
// an operation of the new one. Inside a reply wait nothing queued may be
// raised: it is dropped.
void TWarden::settleEarlierLinks() {
  DespatxarEvents(st_.CuaEvents, st_.NivellEspera, *this);
  st_.CuaEvents.clear();
}

void TWarden::Terminate() {
  end_ = LinkEnd::Closed;
  st_.EstatComanda[C_TERMINATE] = Esperant;
  if (WSock.state() != ws::sckConnected) {
    WSock.close();
    platform::forms::waitForMessages(0);
    return;
  }
  WSock.sendData(*encodeFrame(C_TERMINATE));
  int wait = 0;
  EsperarResposta(C_TERMINATE, wait);
  WSock.close();
  st_.SocketTancat = true;
  AssignarError(0);
  const std::uint8_t old = st_.State;
  st_.State = kStateOff;
  emit StateChange(kStateOff, old);
}

// ---------------------------------------------------------- command execution

bool TWarden::EnviarComanda(std::uint8_t code, const std::string& frame) {
  clearError();
  auto& slot = st_.EstatComanda[code];
  if (slot != Lliure) {
    AssignarError(kErrBusy);
    return false;
  }
  slot = Esperant;
  waitingWhenLost_.reset(code);
  if (WSock.state() == ws::sckConnected) {
    WSock.sendData(frame);
    return true;
  }
  slot = Fallida;
  AssignarError(kErrServiceLink);
  return false;
}

bool TWarden::EsperarResposta(std::uint8_t code, int& waitMs) {
  if (waitMs == 0) waitMs = waits_.defaultMs;
  auto& slot = st_.EstatComanda[code];
  ++st_.NivellEspera;
  const timeout clock;
  // Cut at the time the caller must be done by, never lengthened by it.
  const long limitMs =
      waitsEndBy_
          ? std::min<long>(waitMs, std::max<long>(0, std::lround(*waitsEndBy_ - platform::clock::monotonicMs())))
          : waitMs;
  while (std::lround(clock.Timing()) <= limitMs && slot == Esperant && !st_.SocketTancat) EsperarMs(kSliceMs);
  const bool replied = slot != Esperant;
  if (!replied) AssignarError(kErrNoAnswer);
  // A reply read before the link was seen to close is the machine's answer
  // (what it did on it, the money of a sale, happened); one read after that
  // is no success.
  if (!replied || waitingWhenLost_[code]) slot = Fallida;
  --st_.NivellEspera;
  return replied;
}

void TWarden::EsperarMs(int ms) {
  platform::forms::waitForMessages(ms);
  // Inside a data handler the socket does not notify again: read it here.
  WSock.deliverPendingData();
}

bool TWarden::ExecutarComanda(std::uint8_t code, const std::string& frame, int waitMs) {
  if (!EnviarComanda(code, frame)) return false;
  const double sentMs = platform::clock::monotonicMs();
  int wait = waitMs < 0 ? 0 : waitMs;
  const bool replied = EsperarResposta(code, wait);
  // A wait cut at the caller's time says nothing of the link.
  const bool cutShort = !replied && waitsEndBy_ && platform::clock::monotonicMs() >= *waitsEndBy_;
  if (!replied && !cutShort && !linkStarted_) dropSilentLink();
  const bool result = st_.EstatComanda[code] == Correcta;
  readBeforeReply_ = replied ? st_.ReadAtReply[code] : st_.EventsRead;
  if (replied) {
    const auto& record = st_.RespostaComanda[code];
    if (record.ErrorCode != 0) {
      ErrorCode_ = record.ErrorCode;
      ErrorDescription_ = record.ErrorText;
    } else if (waitingWhenLost_[code]) {
      // A success reply read after the end of the link is no success.
      AssignarError(kErrServiceLink);
    } else if (!st_.SocketTancat || lostLinkError() == 0) {
      clearError();
    } else if (ErrorCode_ != lostLinkError()) {
      // A wait nested in this one, which the end of the link ended, has
      // put its own error over the loss.
      AssignarError(lostLinkError());
    }
    // A success read before the link was seen to end stands, and the
    // loss, which came after it, stays the last error: a caller that learns
    // of the end of the link later must not read it as error 0.
  }
  st_.EstatComanda[code] = Lliure;
  // The question itself is the last word on the link.
  if (!replied && !cutShort && code != C_STATE && lastHeardMs_ <= sentMs) askState();
  return result;
}

bool TWarden::execute(std::uint8_t code, const std::vector<std::string>& fields, int waitMs) {
  const auto frame = encodeFrame(code, fields);
  if (!frame) {
    AssignarError(kErrReservedCharacters);
    return false;
  }
  return ExecutarComanda(code, *frame, waitMs);
}

bool TWarden::sendWithoutWait(std::uint8_t code, const std::vector<std::string>& fields, int waitMs,
                              std::function<void(UnawaitedEnd)> done) {
  const auto frame = encodeFrame(code, fields);
  auto& slot = st_.EstatComanda[code];
  // Nothing may follow the end of the link, which holds its slot until the next one.
  const bool ending = st_.EstatComanda[C_TERMINATE] != Lliure;
  if (!frame || WSock.state() != ws::sckConnected || st_.SocketTancat || ending || slot != Lliure) return false;
  slot = Esperant;
  waitingWhenLost_.reset(code);
  WSock.sendData(*frame);
  unawaited_.push_back({code, waitMs < 0 ? waits_.defaultMs : waitMs, timeout(), linksOpened_, std::move(done)});
  unawaitedTimer_.setEnabled(true);
  return true;
}

// A command sent with no reply wait ends as a waited one does: when its
// reply has come, when its link has ended, or when its wait has run out;
// a success read after the end of its link is no success, and only a reply
// on a live link is a refusal (the rest is unanswered). Its slot is free
// again for the next command of its code, unless a new link has freed it
// already. The ends are told once all are taken, since telling one may
// send the next.
void TWarden::takeUnawaitedEnds() {
  std::vector<std::pair<std::function<void(UnawaitedEnd)>, UnawaitedEnd>> ends;
  for (auto command = unawaited_.begin(); command != unawaited_.end();) {
    const bool sameLink = command->link == linksOpened_;
    auto& slot = st_.EstatComanda[command->code];
    const bool linkUp = sameLink && WSock.state() == ws::sckConnected && !st_.SocketTancat;
    if (linkUp && slot == Esperant && std::lround(command->sent.Timing()) <= command->waitMs) {
      ++command;
      continue;
    }
    UnawaitedEnd end = UnawaitedEnd::Unanswered;
    if (sameLink && slot == Correcta && !waitingWhenLost_[command->code])
      end = UnawaitedEnd::Accepted;
    else if (linkUp && slot != Esperant)
      end = UnawaitedEnd::Refused;
    if (sameLink) slot = Lliure;
    ends.emplace_back(std::move(command->done), end);
    command = unawaited_.erase(command);
  }
  if (unawaited_.empty()) unawaitedTimer_.setEnabled(false);
  for (auto& [done, end] : ends) done(end);
}

std::uint8_t TWarden::ErrorCode() const { return byteOutput(ErrorCode_); }

bool TWarden::executeOfferingFile(std::uint8_t code, const std::string& path, const std::vector<std::string>& fields,
                                  int waitMs) {
  offeredFiles_[code] = path;
  const bool result = execute(code, fields, waitMs);
  offeredFiles_.erase(code);
  return result;
}

void TWarden::AssignarError(std::int32_t code, const std::string& detail) {
  ErrorCode_ = code;
  ErrorDescription_ =
      code >= INT16_MIN && code <= INT16_MAX ? texts_.getErrorText(static_cast<std::int16_t>(code)) : "";
  if (!detail.empty()) ErrorDescription_ += "[" + detail + "]";
}

void TWarden::clearError() {
  ErrorCode_ = 0;
  ErrorDescription_.clear();
}

bool TWarden::ComprovarConnexio() {
  if (WSock.state() == ws::sckConnected) return true;
  AssignarError(lostLinkError() != 0 ? lostLinkError() : kErrNotConnected);
  return false;
}

// A controller that has not yet answered the start-up and lets a command go
// unanswered is not there to answer the rest of the start-up either: each
// of its display texts and the start-up itself would wait out its own wait.
// The link ends here, and the commands after it are refused with the
// reason, until the next connection.
void TWarden::dropSilentLink() {
  if (WSock.state() != ws::sckConnected) return;
  WSock.close();
  st_.SocketTancat = true;
  end_ = LinkEnd::Unanswered;
}

double TWarden::quietForMs() const { return platform::clock::monotonicMs() - lastHeardMs_; }

// The socket may still read as connected inside the handler of its own
// error; the end is recorded by then. A link whose connection opened but
// whose handshake failed was closed here.
_TWarden::LinkEnd TWarden::linkEnd() const {
  if (connected() && !st_.SocketTancat) return LinkEnd::Up;
  return end_ == LinkEnd::Up ? LinkEnd::Closed : end_;
}

std::int32_t TWarden::lostLinkError() const {
  switch (end_) {
    case LinkEnd::Lost:
      return kErrServiceLink;
    case LinkEnd::Unanswered:
      return kErrNoAnswer;
    default:
      return 0;
  }
}

// A link can stay open while nothing passes on it any more (a cable pulled
// further along, a controller that hangs, a firewall that drops it without
// a word): only a command left unanswered tells. The machine is asked when
// a window has heard nothing for a while, and when a command went
// unanswered while nothing at all came on the link, wherever it was sent
// (between sales, in the reads after an operation, in the connection's
// start): whichever call meets a dead link first ends it, and the next one
// connects again. The question changes nothing at the machine, and it
// leaves the caller's last error alone. A command that waits for its reply
// learns of the link by its own wait, and a loss found inside that wait
// would end the operation under the caller's feet: nothing is asked then.
bool TWarden::askState() {
  if (WSock.state() != ws::sckConnected || st_.NivellEspera > 0) return false;
  const std::int32_t code = ErrorCode_;
  const std::string description = ErrorDescription_;
  if (execute(C_STATE, {}, kDefaultWait)) {
    ErrorCode_ = code;
    ErrorDescription_ = description;
    return true;
  }
  if (ErrorCode_ == kErrNoAnswer && WSock.state() == ws::sckConnected) {
    WSock.close();
    loseLink();
    return false;
  }
  // Answered with a refusal, or a link ended meanwhile, which says so itself.
  if (WSock.state() == ws::sckConnected) {
    ErrorCode_ = code;
    ErrorDescription_ = description;
  }
  return false;
}

bool TWarden::ComprovarRepos() {
  if (!ComprovarConnexio()) return false;
  if (st_.State == kStateAtRest) return true;
  AssignarError(kErrBusy);
  return false;
}

bool TWarden::ComprovarActiu() {
  if (!ComprovarConnexio()) return false;
  if (st_.State != kStateOff) return true;
  AssignarError(kErrBusy);
  return false;
}

// ---------------------------------------------------------------- properties

void TWarden::putProperty(PropertyId id, std::int32_t value) {
  if (!ComprovarConnexio()) {
    st_.Properties.store(id, value);
    return;
  }
  if (execute(C_SETPROPERTY, {number(id), PropertyMirror::wireValue(id, value)}, kDefaultWait))
    st_.Properties.store(id, value);
}

// ------------------------------------------------------------- socket events

void TWarden::onConnect() {
  ++linksOpened_;
  lastHeardMs_ = platform::clock::monotonicMs();
  st_.SocketTancat = false;
  linkStarted_ = false;
  end_ = LinkEnd::Up;
  waitingWhenLost_.reset();
  st_.EstatComanda.fill(Lliure);
  st_.EstatComanda[C_CONNECT] = Correcta;
  WSock.setOption(ws::kLevelTcp, ws::kTcpNoDelay, 1);
  WSock.setOption(ws::kLevelSocket, ws::kKeepAlive, 1);
}

void TWarden::onClose() { loseLink(); }

// An error on an open link (reset, timed out, unreachable) ends it as the
// peer's close does: no reply or event can come on it any more, and a
// caller that waits for the machine's next event must learn that the link
// is gone. An error before the link opened only fails the connect.
void TWarden::onError(int number, const std::string& description) {
  const std::string detail = std::to_string(number) + "-" + description;
  // Only the connect's own wait is open before the link is.
  if (st_.EstatComanda[C_CONNECT] == Esperant) {
    AssignarError(kErrSocket, detail);
    st_.SocketTancat = true;
    markWaitsLost();
    return;
  }
  loseLink(detail);
}

void TWarden::loseLink(const std::string& detail) {
  st_.SocketTancat = true;
  markWaitsLost();
  end_ = LinkEnd::Lost;
  AssignarError(kErrServiceLink, detail);
  const std::uint8_t old = st_.State;
  st_.State = kStateOff;
  if (st_.CuaEvents.empty()) {
    emit StateChange(kStateOff, old);
    return;
  }
  // What the machine reported before the link ended (the money taken, the
  // end of the operation) still waits for its tick: the end of the link
  // goes behind it, so the caller learns of the money before it learns the
  // link is gone.
  EventPendent closed;
  closed.Codi = E_STATECHANGE;
  closed.bPar1 = kStateOff;
  closed.bPar2 = old;
  st_.CuaEvents.push_back(std::move(closed));
  ++st_.EventsRead;
  armEventTimer();
}

void TWarden::markWaitsLost() {
  for (std::size_t code = 0; code < st_.EstatComanda.size(); ++code)
    if (st_.EstatComanda[code] == Esperant) waitingWhenLost_.set(code);
}

// ---------------------------------------------------------------- event queue

void TWarden::Timer_Timer() {
  Timer.setEnabled(false);
  DespatxarEvents(st_.CuaEvents, st_.NivellEspera, *this);
  Timer.setInterval(st_.CuaEvents.empty() ? kIdlePeriodMs : kEventPeriodMs);
  Timer.setEnabled(true);
}

void TWarden::armEventTimer() {
  Timer.setInterval(kEventPeriodMs);
  Timer.setEnabled(true);
}

// ------------------------------------------------------------- decoder host

bool TWarden::connected() const { return WSock.state() == ws::sckConnected; }

// The controller may name any file; only the one a firmware command of this
// object named, while that command still waits, is handed out.
bool TWarden::loadRequestedFile(const std::string& path, std::string& bytes) {
  const auto offered = std::find_if(offeredFiles_.begin(), offeredFiles_.end(), [&](const auto& entry) {
    return entry.second == path && st_.EstatComanda[entry.first] == Esperant;
  });
  if (offered == offeredFiles_.end()) return false;
  std::filesystem::path file = path;
  if (!file.is_absolute()) {
    const auto resolved = platform::winpath::resolve(path);
    if (!resolved) return false;
    file = *resolved.path;
  }
  std::string error;
  return platform::winpath::readWholeFile(file, bytes, error);
}

// ----------------------------------------------------------------- events out

void TWarden::raiseDisabled(std::int32_t errorCode, const std::string& errorDescription, std::int32_t currentValue,
                            std::int32_t targetValue, std::uint8_t state, std::uint8_t operation) {
  emit Disabled(errorCode, errorDescription, currentValue, targetValue, state, operation);
}
void TWarden::raiseWarning(std::int32_t code, const std::string& description) { emit Warning(code, description); }
void TWarden::raiseLowLevel(const std::string& valuesInfo, const std::string& levelsInfo) {
  emit LowLevel(valuesInfo, levelsInfo);
}
void TWarden::raiseProtectedValueNote(std::int32_t value, std::int32_t payoutNeeds, std::int32_t totalChange,
                                      std::uint8_t operation) {
  emit ProtectedValueNote(value, payoutNeeds, totalChange, operation);
}
void TWarden::raiseValueIN(std::int32_t currentValue, std::int32_t target, std::uint8_t operation) {
  emit ValueIN(currentValue, target, operation);
}
void TWarden::raiseValueOUT(std::int32_t currentValue, std::int32_t target, std::uint8_t operation) {
  emit ValueOUT(currentValue, target, operation);
}
void TWarden::raiseValueToCashBox(std::int32_t currentValue, std::int32_t target, std::uint8_t operation) {
  emit ValueToCashBox(currentValue, target, operation);
}
void TWarden::raiseProcessInterrupted(std::uint8_t state, std::int32_t value, std::int32_t target,
                                      std::uint8_t operation) {
  emit ProcessInterrupted(state, value, target, operation);
}
void TWarden::raiseMaxCoinsWarning(const std::string& valuesInfo, const std::string& numberInfo) {
  emit MaxCoinsWarning(valuesInfo, numberInfo);
}
void TWarden::raiseStateChange(std::uint8_t currentState, std::uint8_t oldState) {
  emit StateChange(currentState, oldState);
}
void TWarden::raisePropertiesChangedRemotely() { emit PropertiesChangedRemotely(); }
void TWarden::raiseNoteHeldInBezel(bool notePresent) { emit NoteHeldInBezel(notePresent); }
void TWarden::raiseBarCodeRead(const std::string& code) { emit BarCodeRead(code); }
void TWarden::raiseBarCodeStored(const std::string& code) { emit BarCodeStored(code); }

}  // namespace tw
