/*
 * Plays a cash machine that holds one charge, together with the link and the client's queue of
 * frames read but not yet raised. The caller lets things happen through happen() and sends
 * commands through read(), disable(), reset(), discard() and sendOwedStop(); where several
 * outcomes are possible, choices_ picks one. The machine's own state and totals change at once,
 * while the client learns of them through send() into queue_ and raise() out of it, or later
 * through onItsWay_, endLate_ and stateLate_. report() also moves the mirror straight away, so
 * mirror and truth can differ. Time passes only in pass().
 */
#include "payment/screens/tests/ModelMachine.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <utility>
#include <vector>

#include "wire/MachineStates.h"

namespace lumo::model {

ModelMachine::ModelMachine(Choices& choices, Budget budget, std::int32_t took, std::uint8_t state)
    : choices_(choices), state_(state), took_(took), mirror_(state), left_(budget) {}

// A new field that steers what can happen later belongs in here, or two different situations would
// hash alike.
void ModelMachine::hash(Hash& h) const {
  h << state_ << moves_ << open_ << took_ << gaveBack_ << linkUp_ << endLate_ << stateLate_ << clock_ << mirror_
    << reports_.size();
  for (const std::uint8_t state : reports_) h << state;
  // Hashed as a distance, so that runs with different counts but the same situation agree: 5 read
  // and 3 raised gives 2. The distance is never negative while the end waits, which leaves -1 free
  // for none.
  h << (undecoded_ ? std::int64_t(*undecoded_) - std::int64_t(raised_) : -1) << undecodedEnd_;
  h << queue_.size();
  for (const Frame& frame : queue_) h << frame.kind << frame.value << frame.number;
  h << onItsWay_.size();
  // The value is enough, since all frames kept here are ValueINs of the left charge.
  for (const Frame& frame : onItsWay_) h << frame.value;
  h << owedStop_.has_value() << owedStop_.value_or(0) << owedReply_.has_value() << owedReply_.value_or(Reply::Accepted);
  h << discardedWhileOpen_ << goesOn_ << otherSale_ << restRaised_ << left_.restsUntold << left_.acceptsAgain
    << left_.stopsItself << left_.coins << left_.coinsToldLate << left_.closesItself << left_.reReports
    << left_.linkLosses << left_.undecoded << left_.zeroEndsRestLate << left_.otherSales << left_.stopAnswers
    << left_.resetAnswers << left_.coinsUndecoded << coinUndecoded_ << lastStop_ << lastReset_;
}

// While the charge is open there is no end to wait for, even if the client's own end for a coin's
// frame is still to be raised.
bool ModelMachine::endUnraised() const {
  if (open_) return false;
  if (endLate_ || undecoded_) return true;
  for (const Frame& frame : queue_)
    if (frame.kind == Frame::Kind::End) return true;
  return false;
}

// In the order the client will raise them. What it has read must come first, because callers take
// the first unraisedRead() frames as read already.
std::vector<Frame> ModelMachine::unraised() const {
  std::vector<Frame> frames;
  if (undecoded_) frames.push_back({Frame::Kind::End, 0, 0, undecodedEnd_});
  frames.insert(frames.end(), queue_.begin(), queue_.end());
  frames.insert(frames.end(), onItsWay_.begin(), onItsWay_.end());
  if (endLate_) frames.push_back({Frame::Kind::End, took_, kNumber});
  return frames;
}

// Changes the truth only. The client hears nothing until report() is called, which some endings
// put off.
void ModelMachine::become(std::uint8_t state) {
  state_ = state;
  ++moves_;
}

// read_ grows here and raised_ grows in raise(), so their difference is the length of queue_. The
// client's own end numbered 0 counts in neither.
void ModelMachine::send(const Frame& frame) {
  queue_.push_back(frame);
  ++read_;
}

// There is room for one such end. carryOut() and end() keep to that by not offering another once a
// coin's frame was lost.
void ModelMachine::undecoded(bool endLost) {
  undecoded_ = read_;
  undecodedEnd_ = endLost;
}

// The client's own end jumps the queue and brings the read count of the moment it arose: if 3
// frames had been read then and 4 by now, readAsRaised_ becomes 3. Any other frame brings the
// current count.
std::optional<Frame> ModelMachine::raise() {
  if (undecoded_) {
    readAsRaised_ = *std::exchange(undecoded_, std::nullopt);
    return Frame{Frame::Kind::End, 0, 0, undecodedEnd_};
  }
  if (queue_.empty()) return std::nullopt;
  const Frame frame = queue_.front();
  queue_.pop_front();
  ++raised_;
  readAsRaised_ = read_;
  // The mirror goes off only now that the loss is raised, not when the link went. This queues one
  // more State frame, so pending() is true again afterwards.
  if (frame.kind == Frame::Kind::LinkLost) report(wire::kStateOff);
  if (frame.kind == Frame::Kind::State && frame.value == wire::kStateAtRest) restRaised_ = true;
  return frame;
}

std::vector<std::uint8_t> ModelMachine::reportsTaken() { return std::exchange(reports_, {}); }

// The state reaches the client at once through mirror_ and reports_, and is queued as well to keep
// its place among the values and ends.
void ModelMachine::report(std::uint8_t state) {
  mirror_ = state;
  reports_.push_back(state);
  send({Frame::Kind::State, state});
}

bool ModelMachine::queued() const {
  return undecoded_ ||
         std::any_of(queue_.begin(), queue_.end(), [](const Frame& frame) { return frame.kind != Frame::Kind::State; });
}

namespace {

// Indexed by Happening, so the order must match the enum. happen() counts its kinds from this
// table, and an enumerator without a text here would not be offered.
constexpr const char* kHappenings[] = {
    "the machine accepts again",
    "a coin of 2,00",
    "the machine stops on its own",
    "the machine closes the charge and gives 0,50 back",
    "the owed stop is answered",
    "the coin's ValueIN comes",
    "another till's sale begins and takes a coin",
    "another till's sale ends",
    "the machine is reset at the till and rests, no end told",
    "the late end comes",
    "the state after the end comes",
    "the machine re-reports its state",
    "the link ends",
};

}  // namespace

// Happenings without a budget of their own end what something else began, such as a late end or
// the other sale, and are bounded by its flag.
bool ModelMachine::may(Happening h) const {
  if (!linkUp_) return false;
  const bool taking = open_ && state_ == wire::kStateAccepting;
  switch (h) {
    case Happening::AcceptsAgain:
      return open_ && state_ == wire::kStateStopped && left_.acceptsAgain;
    case Happening::Coin:
      return taking && left_.coins;
    case Happening::StopsItself:
      return taking && left_.stopsItself;
    case Happening::ClosesItself:
      return taking && left_.closesItself;
    case Happening::OwedStopAnswered:
      return owedStop_.has_value();
    case Happening::CoinToldLate:
      return !onItsWay_.empty();
    case Happening::OtherSale:
      // Also while the owed stop is out: its reply may come after the other
      // sale began.
      return !open_ && !otherSale_ && state_ == wire::kStateAtRest && !pending() && !endLate_ && !stateLate_ &&
             left_.otherSales;
    case Happening::OtherSaleEnds:
      return otherSale_;
    case Happening::RestsUntold:
      return open_ && left_.restsUntold;
    case Happening::LateEnd:
      return endLate_;
    case Happening::LateState:
      return stateLate_;
    case Happening::ReReport:
      return left_.reReports;
    case Happening::LinkEnds:
      return left_.linkLosses;
  }
  return false;
}

// may(h) must hold. The budgets are unsigned bytes lowered without a check, and 0 would wrap to
// 255.
void ModelMachine::carryOut(Happening h) {
  switch (h) {
    case Happening::AcceptsAgain:
      --left_.acceptsAgain;
      become(wire::kStateAccepting);
      return report(state_);
    case Happening::Coin:
      --left_.coins;
      // ValueIN tells the running total, not the piece: a coin after 800 sends 1000.
      took_ += kCoin;
      // The wire keeps the machine's order: behind a ValueIN on its way,
      // the next one is on its way too.
      if (!onItsWay_.empty()) {
        onItsWay_.push_back({Frame::Kind::In, took_, kNumber});
      } else if (left_.coinsUndecoded && !undecoded_ &&
                 choices_.pick({"its ValueIN read", "its frame not decoded"}) == 1) {
        // The client raises its own end numbered 0 in its place: the
        // machine takes on, and only its end or a read tells the coin.
        --left_.coinsUndecoded;
        // Stays set for the rest of the run, so that end() offers no undecoded end on top of the
        // lost coin.
        coinUndecoded_ = true;
        undecoded(false);
      } else if (left_.coinsToldLate && choices_.pick({"its ValueIN read at once", "its ValueIN on its way"}) == 1) {
        --left_.coinsToldLate;
        onItsWay_.push_back({Frame::Kind::In, took_, kNumber});
      } else {
        send({Frame::Kind::In, took_, kNumber});
      }
      return;
    case Happening::StopsItself:
      --left_.stopsItself;
      become(wire::kStateStopped);
      return report(state_);
    case Happening::ClosesItself:
      --left_.closesItself;
      gaveBack_ += kChange;
      send({Frame::Kind::Out, gaveBack_, kNumber});
      return end();
    case Happening::OwedStopAnswered:
      return answerOwedStop();
    case Happening::CoinToldLate:
      send(onItsWay_.front());
      onItsWay_.pop_front();
      return;
    case Happening::OtherSale:
      --left_.otherSales;
      otherSale_ = true;
      // The other sale leaves took_ and gaveBack_ alone, and its frames carry kOtherNumber so that
      // they can be told from the charge's own.
      become(wire::kStateAccepting);
      report(state_);
      return send({Frame::Kind::In, kCoin, kOtherNumber});
    case Happening::OtherSaleEnds:
      otherSale_ = false;
      send({Frame::Kind::End, kCoin, kOtherNumber});
      become(wire::kStateAtRest);
      return report(state_);
    case Happening::RestsUntold:
      --left_.restsUntold;
      open_ = false;
      // Does not go through end(), which would tell an end. Coins still on their way are sent
      // ahead of the rest, as they were taken before it.
      for (const Frame& frame : onItsWay_) send(frame);
      onItsWay_.clear();
      become(wire::kStateAtRest);
      return report(state_);
    case Happening::LateEnd:
      endLate_ = false;
      return send({Frame::Kind::End, took_, kNumber});
    case Happening::LateState:
      stateLate_ = false;
      return report(state_);
    case Happening::ReReport:
      --left_.reReports;
      // Repeats what the client last heard, not state_: while a late state is owed, the truth must
      // not slip out this way.
      return report(mirror_);
    case Happening::LinkEnds:
      return loseLink();
  }
}

// The timeout is noticed only when this is called: a stop sent at 50 counts as unanswered from
// 10050 on. happen() calls it first, so that an expired stop is not offered an answer.
bool ModelMachine::owedStopAnswered() {
  // Its own wait ran out: the client ends it unanswered.
  if (owedStop_ && clock_ >= *owedStop_ + kReplyWaitMs) {
    owedStop_.reset();
    owedReply_ = Reply::Unanswered;
  }
  return owedReply_.has_value();
}

// The caller's ways come first in the list, so a pick below own.size() is returned as it is, with
// no time passed. With two own ways, pick 3 carries out offered[1]. The array has room for four
// own ways beside all happenings, and with the link lost there may be nothing else to pick from.
std::optional<int> ModelMachine::happen(std::initializer_list<const char*> own) {
  owedStopAnswered();
  constexpr int kKinds = int(std::size(kHappenings));
  std::array<const char*, kKinds + 4> ways{};
  std::array<Happening, kKinds> offered{};
  int count = 0, happenings = 0;
  for (const char* way : own) ways[count++] = way;
  for (int kind = 0; kind < kKinds; ++kind) {
    if (!may(Happening(kind))) continue;
    ways[count++] = kHappenings[kind];
    offered[happenings++] = Happening(kind);
  }
  const int way = choices_.pick(std::span(ways.data(), count));
  if (way < int(own.size())) return way;
  carryOut(offered[way - own.size()]);
  pass(kSliceMs);
  return std::nullopt;
}

// Whatever was not read yet is lost with the link, while frames already queued are still raised
// before the loss. The charge itself stays as it was at the machine, open or not.
void ModelMachine::loseLink() {
  --left_.linkLosses;
  linkUp_ = false;
  endLate_ = stateLate_ = false;
  onItsWay_.clear();
  send({Frame::Kind::LinkLost});
  if (owedStop_) {
    owedStop_.reset();
    owedReply_ = Reply::Unanswered;
  }
}

void ModelMachine::end() {
  open_ = false;
  become(wire::kStateAtRest);
  // The machine sends what it counted before its end.
  for (const Frame& frame : onItsWay_) send(frame);
  onItsWay_.clear();
  // The ways, by their place in the switch below. A sale that lost a
  // coin's frame and its end as well is told by nothing (outside what the
  // wire promises): after a coin's frame not decoded its end is decoded,
  // though it may still come after the rest.
  std::vector<const char*> ways{"its end at once",
                                "its end numbered 0",
                                "its end after the state",
                                "its end before the state",
                                "a frame undecoded ahead of the rest: an end numbered 0 first",
                                "its end numbered 0, its rest told only later"};
  std::vector<int> offered{0, 2, 3};
  // Put in second place to keep the ways in ascending order.
  if (!coinUndecoded_) offered.insert(offered.begin() + 1, 1);
  if (left_.undecoded && !coinUndecoded_) offered.push_back(4);
  if (left_.zeroEndsRestLate && !coinUndecoded_) offered.push_back(5);
  std::vector<const char*> names;
  for (const int way : offered) names.push_back(ways[way]);
  // The pick is a place in `offered`, not a way: with 0, 2 and 3 offered, pick 1 means way 2.
  const int way = offered[choices_.pick(names)];
  if (way == 5) {
    --left_.zeroEndsRestLate;
    // With no report() before it, the rest is not among the frames counted as read, and the mirror
    // keeps the state the charge ran in.
    undecoded(true);
    stateLate_ = true;
    return;
  }
  switch (way) {
    case 0:
      report(state_);
      send({Frame::Kind::End, took_, kNumber});
      break;
    case 1:
      // Reported first, so that the count taken by undecoded() includes the rest, although the end
      // is raised ahead of it.
      report(state_);
      undecoded(true);
      break;
    case 2:
      report(state_);
      endLate_ = true;
      break;
    case 3:
      send({Frame::Kind::End, took_, kNumber});
      stateLate_ = true;
      break;
    case 4:
      // A coin's frame the client could not decode, its end decoded.
      --left_.undecoded;
      report(state_);
      undecoded(false);
      send({Frame::Kind::End, took_, kNumber});
      break;
  }
}

// `ways` must follow the order of Move, as the index is cast to it. The link's end comes last, at
// an index that depends on the caller: with four ways it is 4, which as a Move would be GoesOn.
// Hence the comparison before the cast. It is not kept in `last`.
ModelMachine::Move ModelMachine::move(std::uint8_t& left, Move& last, std::initializer_list<const char*> ways) {
  // A machine answers as it answered before, once its budget is spent.
  if (!left) return last;
  --left;
  std::vector<const char*> all(ways);
  if (left_.linkLosses) all.push_back("the link ends under it");
  const int way = choices_.pick(all);
  if (way == int(ways.size())) {
    loseLink();
    return Move::LinkLost;
  }
  last = Move(way);
  return last;
}

// Carried, Ignored and GoesOn all reply Accepted, so the reply alone does not tell the caller
// whether the charge ended.
ModelMachine::Reply ModelMachine::settled(Move move, bool carriedOut, std::optional<double> byMs) {
  switch (move) {
    case Move::Carried:
      pass(kSliceMs);
      if (carriedOut) end();
      return Reply::Accepted;
    case Move::Ignored:
    case Move::GoesOn:
      pass(kSliceMs);
      return Reply::Accepted;
    case Move::Refused:
      pass(kSliceMs);
      return Reply::Refused;
    case Move::Unanswered:
      // byMs is a point on the clock, not a length: at 4000 with byMs 9000 the wait is 5000. A
      // point already past waits 0, and none waits longer than kReplyWaitMs.
      pass(byMs ? std::clamp(*byMs - clock_, 0.0, kReplyWaitMs) : kReplyWaitMs);
      return Reply::Unanswered;
    case Move::LinkLost:
      pass(kSliceMs);
      return Reply::Unanswered;
  }
  return Reply::Refused;
}

std::optional<std::int32_t> ModelMachine::read() {
  if (!linkUp_) return std::nullopt;
  if (open_) {
    switch (choices_.pick({"the read answered", "the read unanswered", "the link ends under the read"})) {
      case 0:
        pass(kSliceMs);
        // The true total, including coins whose ValueIN is on its way or was never decoded.
        return took_;
      case 1:
        pass(kReplyWaitMs);
        return std::nullopt;
      default:
        loseLink();
        return std::nullopt;
    }
  }
  // The charge has ended: the machine holds nothing.
  pass(kSliceMs);
  return 0;
}

ModelMachine::Reply ModelMachine::disable(std::optional<double> byMs) {
  if (!linkUp_) return Reply::Refused;
  // Accepted without effect, even while another till's sale is running.
  if (!open_) {
    pass(kSliceMs);
    return Reply::Accepted;
  }
  if (!wire::movingMoney(state_)) {
    // A stopped machine accepts a stop and goes on as it was.
    const Move m = move(left_.stopAnswers, lastStop_,
                        {"the stop accepted and ignored", "the stop refused", "the stop unanswered"});
    // The answer may be repeated from a stop that met the machine taking money. Carried and GoesOn
    // therefore become Ignored, and a stop never ends a charge that already stands stopped.
    return settled(m == Move::Carried || m == Move::GoesOn ? Move::Ignored : m, false, byMs);
  }
  const Move m = move(left_.stopAnswers, lastStop_,
                      {"the stop carried out", "the stop refused", "the stop unanswered",
                       "the stop accepted, the machine stands stopped", "the stop accepted, the machine goes on"});
  // The machine stops but the charge stays open, so it takes a Reset to end it.
  if (m == Move::Ignored) {
    become(wire::kStateStopped);
    report(state_);
  }
  // Remembered for discard(), which such a machine ignores as well.
  goesOn_ = m == Move::GoesOn;
  return settled(m == Move::GoesOn ? Move::Ignored : m, true, byMs);
}

// Acts only on an open charge that stands stopped; in any other state it is accepted and changes
// nothing.
ModelMachine::Reply ModelMachine::reset() {
  if (!linkUp_) return Reply::Refused;
  if (!open_ || state_ != wire::kStateStopped) {
    pass(kSliceMs);
    return Reply::Accepted;
  }
  const Move m = move(left_.resetAnswers, lastReset_,
                      {"the Reset carried out", "the Reset refused", "the Reset unanswered", "the Reset ignored"});
  return settled(m, true);
}

void ModelMachine::discard() {
  if (!linkUp_) return;
  pass(kSliceMs);
  // The machine drops a charge that takes money with no end of it told.
  if (open_ && wire::movingMoney(state_) && !goesOn_) {
    // took_ is left as it is, so kept() still shows money that no end has told the client of.
    discardedWhileOpen_ = true;
    open_ = false;
    become(wire::kStateAtRest);
    report(state_);
  }
}

// Notes only when the stop was sent. The answer comes as a happening, through the timeout or with
// the loss of the link.
void ModelMachine::sendOwedStop() {
  if (linkUp_) owedStop_ = clock_;
}

void ModelMachine::answerOwedStop() {
  owedStop_.reset();
  // The machine may have stopped or ended the charge since the stop was sent. A carried-out stop
  // is then accepted but must not call end().
  const bool taking = open_ && wire::movingMoney(state_);
  const bool carried = choices_.pick({"the owed stop carried out", "the owed stop refused"}) == 0;
  owedReply_ = carried ? Reply::Accepted : Reply::Refused;
  if (carried && taking) end();
}

// Hands out the reply once and clears it. It does not look at the clock, so an expired wait shows
// here only after owedStopAnswered() or happen().
std::optional<ModelMachine::Reply> ModelMachine::owedStopEnded() { return std::exchange(owedReply_, std::nullopt); }

}  // namespace lumo::model
