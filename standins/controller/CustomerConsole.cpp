/*
 * Turns text lines into actions on a simulated cash machine and its server, and prints the frames
 * that pass in both directions. Lines enter through feed, wait in lines_, and runQueued runs them
 * in order until one sets held_. A timed wait is ended by a timer; any other hold ends in traffic,
 * which tests the stored until_ after each frame and releases the queue in a later turn of the
 * event loop. There is no locking, so feed and the server's signals must arrive on the same
 * thread.
 */
#include "standins/controller/CustomerConsole.h"

#include <algorithm>
#include <sstream>

#include "standins/controller/ControllerServer.h"
#include "wire/Codes.h"

namespace standins::controller {

namespace {

const char* kHelp =
    "coin <cents> | note <cents> | take | warning <code> <text> | state <n> | protect [<cents>...] | "
    "bezel on|off | fault <error> <pieces> | jam <error> <pieces> | stock coin|note <cents> <pieces> | "
    "cashbox coin|note <cents> <pieces> | maxcoins <n> | pace <ms> | push <bytes> | properties | close | reset | "
    "hang | reply <code> late <ms>|none|lost|close|reset|bytes <bytes>|burst | silent on|off | "
    "event <code> late <ms> | restate <ms> | renumber | wait <ms> | "
    "await state <n> | await command <code> | await commands <code> <n> | await event <code> | levels | help | quit";

// Takes a long long so that the check comes before the narrowing to int: a number too large for
// int cannot wrap round to a known state.
bool isMachineState(long long state) {
  for (const int known : {wire::kStateOff, wire::kStateAtRest, wire::kStateAccepting, wire::kStateReturning,
                          wire::kStateStopped, wire::kStateMoving})
    if (state == known) return true;
  return false;
}

// Returns what is left of the line after skipping leading blanks; inner and trailing blanks stay,
// so "push   a b" yields "a b". With nothing left the result is empty.
std::string rest(std::istringstream& in) {
  std::string text;
  std::getline(in >> std::ws, text);
  return text;
}

}  // namespace

CustomerConsole::CustomerConsole(ControllerServer& server, Output output, QObject* parent)
    : QObject(parent), server_(server), out_(std::move(output)) {
  connect(&server_, &ControllerServer::frameReceived, this, [this](const QString& body) { traffic(body, "->"); });
  connect(&server_, &ControllerServer::eventPushed, this, [this](const QString& frame) {
    // Takes the number between the first character and the first '|' or '#': a frame starting
    // "$100#7|" gives 100, and text that is no number gives 0. It is stored before traffic runs,
    // since an "await event" condition reads it there.
    lastEvent_ = frame.mid(1).section('|', 0, 0).section('#', 0, 0).toInt();
    traffic(frame, "<-");
  });
}

void CustomerConsole::traffic(const QString& text, const char* direction) {
  // The network parameters carry the board's seed: only their code is shown.
  if (text.startsWith(QString::number(wire::C_SETNETWORK) + "|"))
    out_(std::string(direction) + " 83|(network parameters)");
  else
    out_(std::string(direction) + " " + text.toStdString());
  // The lines go on once the request that caused this traffic is answered,
  // as a customer acts after the machine has spoken.
  if (held_ && until_ && until_()) {
    // Clearing the condition keeps further frames in the same turn from scheduling a second
    // release. held_ stays true until the action runs, so lines fed in between only queue up.
    until_ = nullptr;
    server_.timeline().after(0, this, [this] {
      held_ = false;
      runQueued();
    });
  }
}

void CustomerConsole::feed(const std::string& line) {
  lines_.push_back(line);
  runQueued();
}

void CustomerConsole::runQueued() {
  // held_ is tested again before each line because the line just run may have been a wait or an
  // unmet await.
  while (!held_ && !lines_.empty()) {
    auto line = std::move(lines_.front());
    lines_.pop_front();
    run(line);
  }
}

// Tests the condition at once, because afterwards it is tested only when a frame passes: one that
// is already true, with no traffic to follow, would otherwise block the queue for good.
void CustomerConsole::hold(std::function<bool()> until) {
  if (until()) return;
  held_ = true;
  until_ = std::move(until);
}

void CustomerConsole::run(const std::string& line) {
  std::istringstream in(line);
  std::string word;
  if (!(in >> word) || word.front() == '#') return;
  CashMachine& machine = server_.machine();
  auto report = [this](const Outcome& o) { out_(o.ok() ? "ok" : "refused: " + o.text); };
  auto bad = [this, &word] { out_("usage error in \"" + word + "\"; " + kHelp); };
  long long a = 0, b = 0;

  if (word == "coin" || word == "note") {
    if (!(in >> a)) return bad();
    report(machine.insert(static_cast<std::int32_t>(a), word == "coin"));
  } else if (word == "take") {
    report(machine.takeNote());
  } else if (word == "warning") {
    if (!(in >> a)) return bad();
    machine.pushWarning(static_cast<int>(a), rest(in));
  } else if (word == "state") {
    if (!(in >> a)) return bad();
    // Only the states this machine has: another number would put the client
    // in a state no machine reports.
    if (!isMachineState(a)) return out_("refused: no machine state " + std::to_string(a));
    machine.setState(static_cast<int>(a));
  } else if (word == "protect") {
    // Values are read up to the end or the first word that is no number; duplicates collapse, and
    // an empty set is what clears the protection.
    std::set<std::int32_t> values;
    while (in >> a) values.insert(static_cast<std::int32_t>(a));
    machine.setProtectedNotes(values);
  } else if (word == "bezel") {
    std::string mode;
    in >> mode;
    if (mode != "on" && mode != "off") return bad();
    machine.setHoldNotesInBezel(mode == "on");
  } else if (word == "pace") {
    if (!(in >> a) || a < 0) return bad();
    machine.setPieceInterval(static_cast<int>(a));
  } else if (word == "fault") {
    if (!(in >> a >> b)) return bad();
    machine.failNextPayout(static_cast<int>(a), static_cast<int>(b));
  } else if (word == "jam") {
    if (!(in >> a >> b)) return bad();
    machine.failNextEmptying(static_cast<int>(a), static_cast<int>(b));
  } else if (word == "stock" || word == "cashbox") {
    std::string kind;
    if (!(in >> kind >> a >> b) || (kind != "coin" && kind != "note")) return bad();
    Denomination* d = machine.find(static_cast<std::int32_t>(a), kind == "coin");
    if (!d) return out_("refused: no " + kind + " " + std::to_string(a));
    // Hosts count pieces in 16 bits.
    if (b < 0 || b > kMaxPieces) return out_("refused: pieces 0 to " + std::to_string(kMaxPieces));
    (word == "stock" ? d->level : d->cashBox) = static_cast<int>(b);
  } else if (word == "maxcoins") {
    // Change of more coins than this waits for the operator ("$103").
    if (!(in >> a) || a < 0 || a > 255) return bad();
    report(machine.setProperty(wire::P_MaxCoins, static_cast<std::int32_t>(a)));
    server_.pushProperties();
  } else if (word == "push") {
    const auto bytes = rest(in);
    if (!server_.push(bytes)) out_("no client connected");
  } else if (word == "properties") {
    if (!server_.pushProperties()) out_("no client connected");
  } else if (word == "close") {
    server_.closeLinks();
  } else if (word == "reset") {
    server_.resetLinks();
  } else if (word == "hang") {
    server_.hangLinks();
  } else if (word == "reply") {
    std::string how;
    if (!(in >> a >> how) || a < 0 || a > 255) return bad();
    const int code = static_cast<int>(a);
    if (how == "late") {
      if (!(in >> b) || b < 0) return bad();
      server_.script(code, ReplyScript::delayed(static_cast<int>(b), 1));
    } else if (how == "none") {
      server_.script(code, ReplyScript::withhold(1));
    } else if (how == "lost") {
      server_.script(code, ReplyScript::lost(1));
    } else if (how == "close") {
      server_.script(code, ReplyScript::close(0, 1));
    } else if (how == "reset") {
      server_.script(code, ReplyScript::reset(0, 1));
    } else if (how == "burst") {
      server_.script(code, ReplyScript::burst(1));
    } else if (how == "bytes") {
      const auto bytes = rest(in);
      if (bytes.empty()) return bad();
      server_.script(code, ReplyScript::answer(bytes, 1));
    } else {
      return bad();
    }
  } else if (word == "silent") {
    std::string mode;
    in >> mode;
    if (mode != "on" && mode != "off") return bad();
    server_.setCommandsSilent(mode == "on");
  } else if (word == "event") {
    std::string how;
    if (!(in >> a >> how >> b) || a < 0 || a > 255 || how != "late" || b < 0) return bad();
    server_.delayEvents(static_cast<int>(a), static_cast<int>(b));
  } else if (word == "restate") {
    if (!(in >> a) || a < 0) return bad();
    server_.repeatState(static_cast<int>(a));
  } else if (word == "renumber") {
    machine.numberAfresh();
  } else if (word == "wait") {
    if (!(in >> a) || a < 0) return bad();
    // until_ stays empty so that traffic cannot end this hold; only the timer can. Even "wait 0"
    // holds the lines until the next turn of the event loop.
    held_ = true;
    until_ = nullptr;
    server_.timeline().after(static_cast<int>(a), this, [this] {
      held_ = false;
      runQueued();
    });
  } else if (word == "await") {
    std::string what;
    if (!(in >> what >> a)) return bad();
    if (what == "state") {
      // machine refers to the server's object, not to a local copy, so the capture by reference
      // still holds after run returns. A state change is noticed when the next frame passes, as
      // nothing else tests the condition.
      hold([&machine, a] { return machine.state() == a; });
    } else if (what == "event") {
      // Only the latest code is kept: if 100 was pushed and then another event before this line
      // ran, it waits for the next 100.
      hold([this, a] { return lastEvent_ == a; });
    } else if (what == "command") {
      // Frames already received do not count: with 5 in the list the search starts at index 5, so
      // the first test fails and the line waits for a later command.
      const auto from = server_.received().size();
      hold([this, from, a] {
        const auto& frames = server_.received();
        for (auto i = from; i < frames.size(); ++i)
          if (frames[i].code == a) return true;
        return false;
      });
    } else if (what == "commands") {
      // Counted from the start: a line that comes after the command it
      // waits for goes on at once.
      if (!(in >> b) || b < 1) return bad();
      hold([this, a, b] {
        const auto& frames = server_.received();
        return std::count_if(frames.begin(), frames.end(), [a](const ReceivedFrame& f) { return f.code == a; }) >= b;
      });
    } else {
      return bad();
    }
  } else if (word == "levels") {
    for (const auto& d : machine.denominations())
      out_((d.coin ? "coin " : "note ") + std::to_string(d.value) + ": level " + std::to_string(d.level) +
           ", cash box " + std::to_string(d.cashBox));
  } else if (word == "help") {
    out_(kHelp);
  } else if (word == "quit") {
    // This only emits the signal; lines already queued behind it still run, as the loop in
    // runQueued goes on.
    emit quitRequested();
  } else {
    bad();
  }
}

}  // namespace standins::controller
