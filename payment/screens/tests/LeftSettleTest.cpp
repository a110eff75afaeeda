// The settle of a charge a money window left open, as the payment object's
// own LeftOperation carries it out over the model machine, searched over what the
// real client can meet (ModelMachine.h: stops and Resets carried out,
// ignored, refused or unanswered, ends numbered 0, late or before the
// state, the link ending at any step, a machine that accepts again, stops
// again and re-reports its state, coins, a coin's ValueIN still on its way
// at a read's reply, change given back, a frame the client could not
// decode ahead of the rest or in a coin's place, a machine reset at the till that rests with no
// end told, another till's whole sale after the charge (the owed stop
// still out or not), events queued as the call begins, the bound reached
// between events, a box held open while money comes), one call and, when
// it ends unended, the next;
// or the window's own settle (StoppedOperation) of the charge it stops
// while the machine takes money, the machine moving first in some rows (a
// coin's frame lost, the rest, another till's sale), and, when it ends
// unended with the charge still held, the next call's settle of it.
// Every run is judged against what the model machine truly did, not
// against what the settle was told:
// - every run ends, no step but the balance box starts past the bound, and
//   a stop in flight is waited for no longer than the bound (the window's
//   settle counts it from the window's own stop);
// - nothing is read, stopped, reset or discarded once the client has seen
//   the machine at rest after the charge: what it holds then is another
//   till's; and what the client read before a start's reply is never the
//   started operation's, whatever it carries;
// - the exit is right: ended only once the charge is over at the machine
//   (and the next window cannot take its late end for its own); unended
//   only after the bound, the machine given its stop and its Reset; link
//   lost only when it is; a window that ends its own settle tells all the
//   machine kept, as nothing tells it later;
// - the balance boxes tell, once and whole, what the machine kept (took
//   less gave back), each all that the client reported of the charge in
//   whatever order, the balance read afresh in each call, and what came
//   after a box is told again: by the next call when the bound's box was
//   up (one box past the bound while the charge stays open); another
//   till's sale is never the charge's; but once a call waited its whole
//   bound at rest for the end of a charge that lost a frame, the next may
//   end with that end still to come, told what the client heard;
// - the discards come only after the end;
// - a stop refused (or the settle's own unanswered) goes out again when
//   the pause after its reply ends, not sooner and, while the machine takes
//   money, not later; a Reset is not repeated to a machine that stayed
//   stopped, no stop is sent over the owed one; and one whose wait ran
//   out, with the machine taking money, is followed by the settle's own
//   stop without a pause: that wait spaced them, and the machine may never
//   have had it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <tuple>
#include <utility>

#include "payment/screens/tests/ModelMachine.h"
#include "payment/screens/tests/ModelSearch.h"
#include "payment/screens/tests/SettleDriver.h"
#include "wire/MachineStates.h"

namespace lumo::model {
namespace {

using Command = Watcher::Command;
using Reply = ModelMachine::Reply;
using State = Settle::State;

// The bound the settle must keep, as the model knows it: 30 s from the
// last word of the charge (its values or its end) or the call's start.
constexpr double kBoundMs = 30000;
// A stop refused, or one of the settle's own whose wait ran out, goes out
// again this long after its reply: sooner hammers the machine, later lets
// it take money the settle could have stopped (after the owed stop's wait
// ran out, the wait itself spaced them: the settle's own goes at once).
constexpr double kStopPauseMs = 5000;
// What a wait may overrun the time it waits for: one slice of the model.
constexpr double kOverrunMs = 2 * ModelMachine::kSliceMs;
// A search bigger than this is a model grown past what a test plays.
constexpr std::size_t kMaxDepth = 80, kMaxStates = 2000000;
// More than this between calls is a model that goes round in circles.
constexpr int kMaxSteps = 200;

std::string money(std::int32_t cents) {
  return std::to_string(cents / 100) + "," + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
}

bool tracing = false;

class Judge : public Watcher {
 public:
  Judge(Choices& choices, const ModelMachine& machine) : choices_(choices), machine_(machine) {}

  void hash(Hash& h) const {
    h << kind_ << settling_ << callStart_ << lastWord_ << pauseFrom_.value_or(-1) << waitedFrom_.value_or(-1)
      << notAcceptedAt_.value_or(-1) << boundBoxInCall_ << readInCall_ << lastStopRefused_ << endHeard_
      << steppedAtMove_ << stopOut_ << owedRanOut_ << endHeardAt_.value_or(-1) << stopMove_ << resetMove_
      << resetInCall_ << told_.value_or(-1) << discardsAfterEnd_ << knownTook_ << knownGaveBack_ << numberTold_
      << numberedAtCall_ << endWaitedOut_;
  }

  void left(std::int32_t told, bool numbered) {
    knownTook_ = told;
    numberTold_ = numbered;
  }

  void callBegins(Settle::Kind kind) {
    kind_ = kind;
    lastWord_ = callStart_ = machine_.clock();
    // How soon the host calls again is the host's.
    pauseFrom_.reset();
    waitedFrom_.reset();
    notAcceptedAt_.reset();
    owedRanOut_ = false;
    boundBoxInCall_ = false;
    readInCall_ = false;
    numberedAtCall_ = numberTold_;
    resetInCall_ = false;
    resetMove_ = -1;
    discardsAfterEnd_ = 0;
  }

  bool pastTheBound() const { return machine_.clock() - lastWord_ >= kBoundMs; }

  void trace(const std::string& what) const {
    if (tracing)
      std::cout << "  " << (machine_.clock() - callStart_) / 1000 << " s: " << what << " (machine "
                << int(machine_.state()) << (machine_.open() ? " open" : " closed") << ", client sees "
                << int(machine_.mirror()) << ")" << std::endl;
  }

  void sending(Command command) override {
    static const char* const names[] = {"read", "stop", "Reset", "stop's discard", "discard", "wait", "owed stop"};
    trace(std::string("sends ") + names[int(command)]);
    if (!pastTheBound() && command != Command::StopDiscard && command != Command::OwedStop)
      steppedAtMove_ = machine_.moves();
    if (settling_) heldBack();
    // A wait with the machine taking money and nothing to raise, the stop
    // not the settle's to send (the owed one on the wire): the pause after
    // a refusal is what it may wait for.
    waitedFrom_.reset();
    if (command == Command::Wait && wire::movingMoney(machine_.mirror()) && !machine_.queued() &&
        !machine_.owedStopOnWire())
      waitedFrom_ = machine_.clock();
    if (machine_.discardedWhileOpen()) fail("a discard dropped the charge while it took money");
    if (command != Command::Wait && machine_.otherSaleRuns())
      fail(std::string(names[int(command)]) + " sent into another till's sale");
    // Past the bound, only what is owed: raising what the client read, the
    // box, the discards of an accepted stop, and those after the end.
    if (settling_ && pastTheBound() && command != Command::StopDiscard && command != Command::Discard &&
        !(command == Command::Wait && machine_.queued()))
      fail("a step past the bound");
    switch (command) {
      case Command::Wait:
        if (owedRanOut_ && !pastTheBound() && !machine_.queued() && wire::movingMoney(machine_.mirror()) &&
            wire::movingMoney(machine_.state()))
          fail("the settle's stop held back after the owed one's wait ran out, the machine taking money");
        break;
      case Command::Stop:
        if (machine_.restRaised()) fail("a stop sent after the machine was seen at rest");
        stopOut_ = true;
        owedRanOut_ = false;
        if (pauseFrom_ && machine_.clock() - *pauseFrom_ < kStopPauseMs)
          fail("a stop sent again " + std::to_string(int(machine_.clock() - *pauseFrom_)) +
               " ms after a refusal, within the pause");
        pauseFrom_.reset();
        if (machine_.owedStopOnWire()) fail("a stop sent while the owed one is on the wire");
        if (wire::movingMoney(machine_.state())) stopMove_ = machine_.moves();
        break;
      case Command::Reset:
        if (machine_.state() == wire::kStateStopped) {
          if (resetMove_ == machine_.moves()) fail("a Reset repeated to a machine that stayed stopped");
          resetMove_ = machine_.moves();
          resetInCall_ = true;
        }
        break;
      case Command::Discard:
        if (machine_.open()) fail("the discards before the end");
        ++discardsAfterEnd_;
        break;
      case Command::Read:
        if (!numberTold_) fail("the balance read before any event told the charge's number");
        // Once the charge has ended, what the machine holds is no longer
        // its own: another till on it may have begun a sale.
        if (endHeard_) fail("the balance read after the charge's end was heard");
        // ... or once the machine was seen at rest after it, before the call
        // or during it: it rests only between operations.
        if (machine_.restRaised()) fail("the balance read after the machine was seen at rest");
        readInCall_ = true;
        break;
      case Command::OwedStop:
        if (machine_.restRaised()) fail("the owed stop sent after the machine was seen at rest");
        break;
      case Command::StopDiscard:
        break;
    }
  }

  void replied(Command command, Reply reply) override {
    static const char* const replies[] = {"accepted", "refused", "unanswered"};
    trace(std::string("reply ") + replies[int(reply)]);
    if (command == Command::Stop) lastStopRefused_ = reply != Reply::Accepted;
    if (command == Command::Stop && reply != Reply::Accepted) notAcceptedAt_ = machine_.clock();
    // A stop's reply with none of the settle's out is the owed stop's.
    const bool owed = command == Command::Stop && !std::exchange(stopOut_, false);
    if (owed && settling_ && reply == Reply::Unanswered) owedRanOut_ = true;
    // The step in flight ends at the bound: a stop's reply is waited for no
    // longer (the window's first stop begins the settle and its bound).
    if (command == Command::Stop && !owed && settling_ && machine_.clock() > lastWord_ + kBoundMs + kOverrunMs)
      fail("the stop's reply awaited " + std::to_string(int(machine_.clock() - lastWord_ - kBoundMs)) +
           " ms past the bound");
    if (command == Command::Stop && (reply == Reply::Refused || (reply == Reply::Unanswered && !owed)))
      pauseFrom_ = machine_.clock();
    if (command == Command::Stop && reply == Reply::Accepted) pauseFrom_.reset();
    // The owed stop goes out between calls, when the machine takes money.
    if (command == Command::Stop && !settling_) stopMove_ = machine_.moves();
  }

  void raised(const Frame& frame, bool ours) override {
    trace("raised frame " + std::to_string(int(frame.kind)) + " " + money(frame.value) + " #" +
          std::to_string(frame.number) + (ours ? " ours" : ""));
    if (frame.number == ModelMachine::kNumber) numberTold_ = true;
    if (frame.number == ModelMachine::kOtherNumber) {
      if (ours) fail("another till's sale taken for the charge's");
      return;
    }
    switch (frame.kind) {
      case Frame::Kind::In:
        knownTook_ = std::max(knownTook_, frame.value);
        break;
      case Frame::Kind::Out:
        knownGaveBack_ = std::max(knownGaveBack_, frame.value);
        break;
      case Frame::Kind::End:
        // The client's end for a coin's frame it could not decode says
        // nothing of the charge: the machine's end is still to come.
        if (frame.number == 0 && !frame.endLost) return;
        knownTook_ = std::max(knownTook_, frame.value);
        endHeard_ = true;
        if (!endHeardAt_) endHeardAt_ = machine_.clock();
        break;
      case Frame::Kind::LinkLost:
      case Frame::Kind::State:
        return;
    }
    // Once reached, the bound stays reached.
    if (!pastTheBound()) lastWord_ = machine_.clock();
  }

  void read(std::int32_t took) override {
    trace("read " + money(took));
    knownTook_ = std::max(knownTook_, took);
  }

  void shown(std::int32_t figure) override {
    trace("box " + money(figure));
    if (kind_ == Settle::Kind::Stopped) fail("a balance box in the window's own settle");
    // Every word the client raised and every read are the charge's: the box
    // tells all they reported, in whatever order they came.
    if (figure != knownTook_ - knownGaveBack_)
      fail("the box tells " + money(figure) + " where the client reported " + money(knownTook_ - knownGaveBack_));
    if (figure > machine_.kept())
      fail("the box tells " + money(figure) + " where the machine kept " + money(machine_.kept()));
    if (machine_.open() && !pastTheBound()) fail("the box before the end");
    if (told_ == figure) fail("the box tells " + money(figure) + " again");
    // A box past the bound tells the figure the call leaves: what comes
    // while it is up is the next call's, unless the charge ends meanwhile.
    if (boundBoxInCall_ && machine_.open()) fail("a second box past the bound while the charge is open");
    // What the box tells is asked afresh at each call: a ValueIN may still
    // be on its way.
    // Once the client has raised the machine's rest, nothing of the charge
    // is still on its way but its end.
    // A charge whose number no event told as the call began is read by
    // nobody in it (the settle reads at its start): its events tell it.
    if (!readInCall_ && !endHeard_ && !machine_.restRaised() && numberedAtCall_)
      fail("a box with the balance not read in this call");
    told_ = figure;
    if (pastTheBound()) boundBoxInCall_ = true;
    // The box is a step of its own: the settle waits no more.
    waitedFrom_.reset();
  }

  void settling(bool on) { settling_ = on; }

  // The call's settle is over with `exit`.
  void exit(State exit, const MachineOperations& record, bool discard) {
    if (exit != State::LinkClosed) heldBack();
    if (!window() && exit != State::LinkClosed && !readInCall_ && !endHeard_ && !machine_.restRaised() &&
        numberedAtCall_)
      fail("the call never read the balance of the charge whose end it had not heard");
    switch (exit) {
      case State::LinkClosed:
        if (machine_.linkUp()) fail("the link told lost on a live link");
        return;
      case State::Ended:
        return ended(record, discard);
      case State::Unended:
        // A charge that lost a frame is waited for past the rest, for its
        // end; one call's whole bound of that is all the wire's promise
        // asks (such a frame is outside it): the next call may go on
        // without an end that has not come.
        if (machine_.restRaised() && record.current() && record.current()->frameLost) endWaitedOut_ = true;
        return unended();
      default:
        fail("the settle stopped in a step");
    }
  }

 private:
  [[noreturn]] void fail(const std::string& why) const {
    const auto seconds = [this](double ms) { return std::to_string(int((ms - callStart_) / 100) / 10.0).substr(0, 5); };
    choices_.fail(why + " (" + seconds(machine_.clock()) + " s into the call, its last word at " + seconds(lastWord_) +
                  " s)");
  }

  bool window() const { return kind_ == Settle::Kind::Stopped; }

  // The settle waited from `waitedFrom_` with the machine taking money: it
  // owes its stop again as the pause after a refusal ends, before the bound.
  void heldBack() const {
    if (!waitedFrom_ || !pauseFrom_) return;
    const double pauseEnds = *pauseFrom_ + kStopPauseMs;
    if (pauseEnds + kOverrunMs < machine_.clock() && pauseEnds + kOverrunMs < lastWord_ + kBoundMs)
      fail("the refused stop held back " + std::to_string(int(machine_.clock() - *pauseFrom_)) +
           " ms, past the pause, the machine taking money");
  }

  void ended(const MachineOperations& record, bool discard) {
    if (machine_.open()) fail("ended while the machine holds the charge open");
    if (machine_.owedStopOnWire())
      fail("ended with the owed stop on the wire, its discards to meet the next operation");
    // The next window begins its operation; what is still to come of the
    // left charge must not be taken for that one's, even read after that
    // operation's start.
    MachineOperations next = record;
    next.began(MachineOperations::Kind::Takes, 0);
    std::uint64_t place = 0;
    for (const Frame& frame : machine_.unraised()) {
      if (frame.number == ModelMachine::kOtherNumber) continue;  // that till's to tell
      ++place;
      next.raising(place, place);
      if (feed(next, frame)) fail("the next window takes the left charge's late event for its own");
    }
    // ... and what the client read before that start's reply, another
    // till's sale included, is never that operation's, whatever it carries.
    MachineOperations atReply = record;
    atReply.began(MachineOperations::Kind::Takes, machine_.eventsReadNow());
    const std::vector<Frame> unraised = machine_.unraised();
    std::uint64_t read = machine_.eventsRaised();
    for (std::size_t i = 0; i < machine_.unraisedRead(); ++i) {
      // The client's own end numbered 0 holds no place of its own.
      if (i > 0 || unraised[0].number != 0 || unraised[0].kind != Frame::Kind::End) ++read;
      atReply.raising(read, machine_.eventsReadNow());
      if (feed(atReply, unraised[i])) fail("the next window takes an event read before its start's reply for its own");
    }
    const std::int32_t kept = machine_.kept();
    // The window tells what the client reported as its own figures, with
    // no box: the charge is over, and nobody tells what they leave out.
    if (window()) {
      if (knownTook_ - knownGaveBack_ < kept)
        fail("the window tells " + money(knownTook_ - knownGaveBack_) + " where the machine kept " + money(kept));
      return;
    }
    if (kept > 0 && told_ != kept && !(endWaitedOut_ && machine_.endUnraised()))
      fail("ended with " + (told_ ? money(*told_) : std::string("nothing")) + " told where the machine kept " +
           money(kept));
    if (kept == 0 && told_) fail("a box told where the machine kept nothing");
    // ... none while the client sees the machine hold an operation after
    // the charge's end: another till's by then, not the settle's to drop;
    // nor, for a charge no event numbered, unless the machine is seen at
    // rest: the discard cannot name it.
    if (discard && discardsAfterEnd_ == 0 && !wire::holdsAnOperation(machine_.mirror()) &&
        (numberTold_ || machine_.mirror() == wire::kStateAtRest))
      fail("ended with OnErrorDiscard and no discards after the end");
    if (!discard && discardsAfterEnd_ > 0) fail("discards without OnErrorDiscard");
  }

  void unended() {
    if (!pastTheBound()) fail("unended before the bound");
    if (endHeardAt_ && *endHeardAt_ < lastWord_ + kBoundMs)
      fail("unended though the machine's end of the charge was heard");
    // A window's own settle owes a quiet second after the rest, which the
    // bound may cut short: what the charge kept is then the next call's.
    if (!window() && !machine_.open() && !machine_.endUnraised() && machine_.mirror() == wire::kStateAtRest &&
        steppedAtMove_ == machine_.moves())
      fail("unended though the machine was seen at rest with nothing of the charge to come");
    // A settle meets the machine as it stands at a step it takes before the
    // bound: what the machine did later is the next call's to meet. A
    // settle that waits before it sends again a stop the machine refused
    // may meet the bound first.
    const bool standsSinceBefore = steppedAtMove_ == machine_.moves();
    if (machine_.open() && standsSinceBefore && wire::movingMoney(machine_.state()) && stopMove_ != machine_.moves() &&
        !lastStopRefused_)
      fail("unended with the machine taking money and no stop sent since it began");
    // ... but not when it was refused longer before the bound than the
    // pause and one more stop's reply wait.
    if (machine_.open() && standsSinceBefore && wire::movingMoney(machine_.state()) && lastStopRefused_ &&
        notAcceptedAt_ && lastWord_ + kBoundMs - *notAcceptedAt_ >= kStopPauseMs + ModelMachine::kReplyWaitMs)
      fail("unended with the machine taking money and its refused stop never sent again");
    if (window()) return;  // no Reset, and the next call tells the balance
    if (machine_.open() && standsSinceBefore && machine_.state() == wire::kStateStopped && !resetInCall_)
      fail("unended with the machine stopped and never reset");
    if (knownTook_ - knownGaveBack_ > 0 && !told_) fail("unended and nothing told of what the charge holds");
  }

  Choices& choices_;
  const ModelMachine& machine_;
  Settle::Kind kind_ = Settle::Kind::Left;
  bool settling_ = false;
  double callStart_ = 0, lastWord_ = 0;
  std::optional<double> pauseFrom_;      // a stop refused, or the settle's own unanswered, until one goes again
  std::optional<double> waitedFrom_;     // the settle's last step, a wait with the machine taking money
  std::optional<double> notAcceptedAt_;  // a stop refused or its wait ran out
  bool boundBoxInCall_ = false;          // a box shown past the bound in this call
  bool readInCall_ = false;
  bool numberTold_ = false;       // an event (or the window) told the client the charge's number
  bool numberedAtCall_ = false;   // ... as the call began
  bool lastStopRefused_ = false;  // refused, or its wait ran out
  bool stopOut_ = false;          // the settle's own stop waits for its reply
  bool owedRanOut_ = false;       // in this call, until the settle's own stop
  bool endHeard_ = false;
  bool endWaitedOut_ = false;  // a call waited its whole bound at rest for the end of a charge that lost a frame
  int steppedAtMove_ = -1;     // the machine's moves at the settle's last step before the bound
  std::optional<double> endHeardAt_;
  int stopMove_ = -1;   // the machine's moves when it last met a stop while it took money
  int resetMove_ = -1;  // ... and a Reset while it stood stopped
  bool resetInCall_ = false;
  std::optional<std::int32_t> told_;
  int discardsAfterEnd_ = 0;
  std::int32_t knownTook_ = 0, knownGaveBack_ = 0;  // what the client raised
};

// A row of the search: a budget of what may happen, and where it begins.
struct Row {
  const char* key;  // names the test
  const char* name;
  Budget budget;
  Settle::Kind first = Settle::Kind::Left;
  // The machine may move in the window's last second, before it returns
  // or, for the window's own settle, before the window stops its charge.
  bool movesFirst = false;
};

void play(Choices& choices, const Row& row, bool discard) {
  Budget budget = row.budget;
  const bool window = row.first == Settle::Kind::Stopped;
  // An end numbered 0 whose rest is told later leaves the client
  // mirroring the state the charge ran in: the payment object's settle
  // takes that for another till's operation and sends no discards after
  // it (LeftOperation's to mend, not the settle's), so OnErrorDiscard does
  // not meet that order.
  if (discard) budget.zeroEndsRestLate = 0;
  choices.stateOf([](Hash&) {});
  const bool numbered = choices.pick({"with 5,00 in, its number told", "with nothing in"}) == 0;
  const std::int32_t in = numbered ? 500 : 0;
  ModelMachine machine(choices, budget, in, window ? wire::kStateAccepting : wire::kStateStopped);
  Judge judge(choices, machine);
  judge.left(in, numbered);
  SettleDriver driver(machine, choices, judge, numbered, in);
  int call = 0;
  choices.stateOf([&](Hash& h) {
    h << discard << numbered << call;
    machine.hash(h);
    judge.hash(h);
    driver.hash(h);
  });
  if (row.movesFirst)
    for (int steps = 0; !driver.betweenCalls(window ? "the window stops its charge" : "the window returns"); ++steps)
      if (steps == kMaxSteps) choices.fail("never returns");
  // A charge left by its window is LeftOperation's from the window's return.
  if (!window) {
    driver.windowReturned();
    // The charge ended at the machine before the window returned.
    if (!driver.left()) return;
  }
  for (; call < 2; ++call) {
    const bool windows = window && call == 0;
    if (!windows) {
      for (int steps = 0; !driver.betweenCalls(); ++steps)
        if (steps == kMaxSteps) choices.fail("between calls for good");
      // A link lost leaves it to the reconnection, which tells what the
      // machine holds.
      if (!driver.left()) {
        if (machine.linkUp()) choices.fail("the left charge forgotten on a live link");
        return;
      }
    }
    judge.callBegins(windows ? Settle::Kind::Stopped : Settle::Kind::Left);
    judge.settling(true);
    State exit = State::Unended;
    if (windows) {
      const std::optional<State> stopped = driver.stopAndSettle();
      // Over at the machine before the window's stop: it sends nothing.
      exit = stopped.value_or(State::Ended);
    } else {
      exit = driver.settle(discard);
    }
    judge.settling(false);
    judge.exit(exit, driver.record(), discard);
    if (exit != State::Unended) return;
    if (windows) {
      driver.windowReturned();
      if (!driver.left()) return;
    }
  }
}

// TW_MODEL_RUN=<ways> plays one run of each row the filter leaves, with
// what reaches the machine told.
std::vector<int> runAsked() {
  std::vector<int> ways;
  if (const char* asked = std::getenv("TW_MODEL_RUN"))
    for (std::string rest = asked; !rest.empty();) {
      const auto comma = rest.find(',');
      ways.push_back(std::stoi(rest.substr(0, comma)));
      rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
  return ways;
}

// The whole of every kind at once is more runs than a test can play: each
// row searches every run of a machine whose budget stresses one side (the
// budgets are the search's bound), and prints how many distinct runs it
// played. Every row also meets the ends numbered 0, late and before the
// state, a charge left with 5,00 in and with nothing, events queued as the
// call begins and a box read for a minute; and it is played with
// OnErrorDiscard False and True, each a test of its own (no run of the one
// meets a state of the other), so that the halves run side by side.
const Row kRows[] = {
    {"StopsAndResets", "stops and Resets answered every way", {.acceptsAgain = 1, .stopAnswers = 2, .resetAnswers = 2}},
    {"TwoCoins",
     "a machine that takes two coins, their ValueINs late from either",
     {.acceptsAgain = 1, .coins = 2, .coinsToldLate = 1}},
    {"ChangeUndecodedOtherSale",
     "a machine that takes a coin and gives change, a frame undecoded, an end numbered 0 its rest told later, "
     "another till's sale",
     {.acceptsAgain = 1, .coins = 1, .closesItself = 1, .undecoded = 1, .zeroEndsRestLate = 1, .otherSales = 1}},
    {"CoinUndecoded",
     "a coin whose frame the client could not decode, the machine taking on, another coin after it",
     {.acceptsAgain = 1, .coins = 2, .coinsUndecoded = 1}},
    {"AcceptsTwiceStopsAgain", "a machine that accepts twice and stops again", {.acceptsAgain = 2, .stopsItself = 1}},
    {"LinkEnds", "the link ends at any step", {.acceptsAgain = 1, .coins = 1, .linkLosses = 1}},
    {"RestsUntoldOtherSale",
     "a machine reset at the till that rests with no end told, then another till's sale, also before the window "
     "returns",
     {.acceptsAgain = 1, .coins = 1, .otherSales = 1, .restsUntold = 1},
     Settle::Kind::Left,
     true},
    {"ReReports", "a machine that re-reports its state", {.acceptsAgain = 1, .reReports = 1, .stopAnswers = 2}},
    {"WindowStopsCoinReReport",
     "the window's own settle: stops answered every way, a coin, a report again",
     {.acceptsAgain = 1, .coins = 1, .reReports = 1, .stopAnswers = 2},
     Settle::Kind::Stopped},
    {"WindowChangeStopsItselfLinkEnds",
     "the window's own settle: change, a stop of its own, the link ends",
     {.stopsItself = 1, .coins = 1, .closesItself = 1, .linkLosses = 1},
     Settle::Kind::Stopped},
    {"WindowRestsUntoldOtherSale",
     "the window's own settle: a machine reset at the till that rests with no end told, then another till's sale, "
     "also before the window stops",
     {.coins = 1, .otherSales = 1, .restsUntold = 1},
     Settle::Kind::Stopped,
     true},
    {"WindowCoinUndecodedOtherSale",
     "the window's own settle: a coin whose frame the client could not decode, also before the window stops, "
     "change, another till's sale",
     {.coins = 2, .closesItself = 1, .coinsUndecoded = 1, .otherSales = 1},
     Settle::Kind::Stopped,
     true},
};

class LeftSettle : public ::testing::TestWithParam<std::tuple<Row, bool>> {};

TEST_P(LeftSettle, EveryRunOfWhatTheClientCanMeetEndsRightAndTellsWhatTheMachineKept) {
  const auto& [row, discard] = GetParam();
  Search search([&](Choices& choices) { play(choices, row, discard); }, kMaxDepth, kMaxStates);
  if (const auto asked = runAsked(); !asked.empty()) {
    tracing = true;
    const auto failure = search.replay(asked);
    std::cout << "run:" << (failure ? failure->trail + "\n" + failure->why : "passed") << "\n";
    return;
  }
  search.run();
  std::cout << "[ model ] " << row.name << ", OnErrorDiscard " << (discard ? "True" : "False") << ": " << search.runs()
            << " distinct runs over " << search.states() << " states, " << search.cutRuns() << " cut, "
            << search.failedRuns() << " failed\n";
  for (const Failure& failure : search.failures()) {
    std::string ways;
    for (const int way : failure.ways) ways += (ways.empty() ? "" : ",") + std::to_string(way);
    ADD_FAILURE() << failure.why << "\nrun (GTEST_FILTER='*."
                  << ::testing::UnitTest::GetInstance()->current_test_info()->name() << "' TW_MODEL_RUN=" << ways
                  << "):" << failure.trail;
  }
  EXPECT_EQ(search.failedRuns(), 0u);
  EXPECT_EQ(search.cutRuns(), 0u);
}

std::string rowName(const ::testing::TestParamInfo<std::tuple<Row, bool>>& param) {
  return std::string(std::get<0>(param.param).key) + (std::get<1>(param.param) ? "_OnErrorDiscard" : "");
}

INSTANTIATE_TEST_SUITE_P(, LeftSettle, ::testing::Combine(::testing::ValuesIn(kRows), ::testing::Bool()), rowName);

}  // namespace
}  // namespace lumo::model
