/*
 * Keeps the stock, cash boxes and running operation of a simulated cash machine and reports
 * changes as event frames. Requests check and plan first; those that move money store the work in
 * afterReply_, so that the reply goes out before the events it causes. An operation runs from
 * openOperation to endOperation, and in between continuePayout or continueEmptying moves one piece
 * per pass, pausing for the bezel or the scheduler and resuming from there. Plans are vectors of
 * piece counts that share their indexes with denominations_.
 */
#include "standins/controller/CashMachine.h"

#include <algorithm>
#include <utility>

#include "standins/controller/PayoutPlan.h"
#include "wire/Codes.h"
#include "wire/FieldValues.h"
#include "wire/FrameWriter.h"

namespace standins::controller {

using wire::number;

// The denomination list gets its order and length here and keeps them, which is what lets plans
// use plain indexes and lets pointers from find stay valid. Cash boxes start empty.
CashMachine::CashMachine(const MachineConfig& config) : config_(config), properties_(config.properties) {
  for (const auto& d : config_.denominations)
    denominations_.push_back({d.value, d.coin, d.initialLevel, d.maxLevel, d.lowLevel, d.acceptState, 0});
}

// --- reads ---------------------------------------------------------------

Denomination* CashMachine::find(std::int32_t value, std::optional<bool> coin) {
  // The const overload does the search; dropping const from its result is allowed because this
  // object is not const.
  return const_cast<Denomination*>(std::as_const(*this).find(value, coin));
}

const Denomination* CashMachine::find(std::int32_t value, std::optional<bool> coin) const {
  // Without a kind the coin wins, as it does where the cash boxes are read.
  for (bool kind : {true, false}) {
    if (coin && *coin != kind) continue;
    for (const auto& d : denominations_)
      if (d.value == value && d.coin == kind) return &d;
  }
  return nullptr;
}

std::int64_t CashMachine::stockValue() const {
  std::int64_t total = 0;
  // Widened before the multiplication, so the product is already computed in 64 bits.
  for (const auto& d : denominations_) total += std::int64_t{d.value} * d.level;
  return total;
}

int CashMachine::cashBoxState(bool coins) const {
  int pieces = 0;
  for (const auto& d : denominations_)
    if (d.coin == coins) pieces += d.cashBox;
  const int capacity = coins ? config_.coinCashBoxCapacity : config_.noteCashBoxCapacity;
  if (pieces >= capacity) return 2;
  // Almost full starts at nine tenths, in whole numbers to avoid rounding: with a capacity of 100,
  // 89 pieces give 0, 90 give 1 and 100 give 2.
  if (pieces * 10 >= capacity * 9) return 1;
  return 0;
}

std::int32_t CashMachine::openTarget() const {
  if (!operationOpen_) return 0;
  return report_ == Report::Inserted ? operation_.target : payoutTarget_;
}

std::int32_t CashMachine::brokenCents(bool reset) {
  const auto value = brokenCents_;
  if (reset) brokenCents_ = 0;
  return value;
}

Outcome CashMachine::setProperty(int id, std::int32_t value) {
  if (id < 0 || id >= wire::kPropertyCount || id == wire::P_ConfigID || id == wire::P_DeviceType)
    return refused(wire::kErrInvalidValue);
  properties_[static_cast<std::size_t>(id)] = value;
  return {};
}

std::vector<std::string> CashMachine::propertyFields() const {
  std::vector<std::string> fields;
  for (auto value : properties_) fields.push_back(number(value));
  return fields;
}

// --- events ----------------------------------------------------------------

void CashMachine::send(int code, const std::vector<std::string>& fields) {
  // Without a sink, or when the fields cannot be encoded, the event is dropped silently and the
  // machine's own state still moves on.
  if (!sink_) return;
  if (auto frame = wire::encodeFrame(code, fields)) sink_(*frame);
}

void CashMachine::changeState(int state) {
  if (state == state_) return;
  state_ = state;
  send(wire::E_STATECHANGE, {number(state)});
}

// Unlike changeState, this sends the event even when the state stays the same; startUp relies on
// that.
void CashMachine::setState(int state) {
  state_ = state;
  send(wire::E_STATECHANGE, {number(state)});
}

void CashMachine::pushWarning(int code, const std::string& text) { send(wire::E_WARNING, {number(code), text}); }

// --- the customer ------------------------------------------------------------

Outcome CashMachine::insert(std::int32_t value, bool coin) {
  // The checks run before any counter changes, so a refused piece leaves no trace.
  if (state_ != wire::kStateAccepting || !operationOpen_) return refused(wire::kErrNotEnabled);
  if (pending_ != Pending::None) return {wire::kErrNotIdle, "a decision is pending"};
  Denomination* d = find(value, coin);
  if (!d || d->acceptState == kInhibited) return refused(wire::kErrInvalidValue);
  if (!coin && protectedNotes_.count(value)) {
    pending_ = Pending::ProtectedNote;
    pendingNote_ = value;
    // The part of the note that goes beyond the target: with 1000 of 1500 inserted, a 2000 note
    // gives 1500. It is never negative. The note is not counted until acceptPending.
    const auto needs = std::max<std::int32_t>(0, operation_.inserted + value - operation_.target);
    send(wire::E_PROTECTEDVALUENOTE, {number(value), number(needs), number(stockValue()), number(operation_.number)});
    return {};
  }
  accept(*d);
  return {};
}

// A piece joins the change stock only if its denomination pays out and has room below maxLevel;
// otherwise it goes to the cash box, and that event comes before the value-in event. The close
// comes last, so the host hears of the piece before any change moves.
void CashMachine::accept(Denomination& d) {
  (d.coin ? coinCounter_ : noteCounter_) += 1;
  operation_.insertedPieces.push_back(d.value);
  operation_.inserted += d.value;
  if (d.acceptState == kAcceptAndPay && d.level < d.maxLevel) {
    ++d.level;
  } else {
    ++d.cashBox;
    operation_.toCashBox += d.value;
    send(wire::E_VALUETOCASHBOX, {number(operation_.toCashBox), number(operation_.target), number(operation_.number)});
  }
  send(wire::E_VALUEIN, {number(operation_.inserted), number(operation_.target), number(operation_.number)});
  // A target of 0, as enable opens, never closes by itself.
  if (autoClose_ && operation_.target > 0 && operation_.inserted >= operation_.target) closeCharge();
}

Outcome CashMachine::takeNote() {
  if (!noteInBezel_) return {wire::kErrInvalidValue, "no note in the bezel"};
  noteInBezel_ = false;
  send(wire::E_NOTEHELDINBEZEL, {"0"});
  // After the last note payoutLeft_ holds only zeros but is not empty, so the call still goes
  // through and ends the operation. The flag is cleared first because continuePayout may put the
  // next note in the bezel.
  if (!payoutLeft_.empty()) continuePayout();
  return {};
}

void CashMachine::failNextPayout(int error, int piecesBefore) {
  faultError_ = error;
  faultAfter_ = piecesBefore;
}

void CashMachine::failNextEmptying(int error, int piecesBefore) {
  emptyingFaultError_ = error;
  emptyingFaultAfter_ = piecesBefore;
}

// --- operations ----------------------------------------------------------------

void CashMachine::openOperation(std::int32_t target, bool autoClose) {
  operation_ = {};
  operation_.number = nextOperation_;
  // Numbers run from 1 to 254 and then start at 1 again; 0 is left for an operation that never
  // opened.
  nextOperation_ = nextOperation_ >= 254 ? 1 : nextOperation_ + 1;
  operation_.target = target;
  operationOpen_ = true;
  autoClose_ = autoClose;
  report_ = Report::Inserted;
}

void CashMachine::numberAfreshFromHere() {
  if (!operationOpen_) return numberAfresh();
  operation_.number = 1;
  nextOperation_ = 2;
}

void CashMachine::startUp() {
  // A host that connects to a machine already started learns its state here.
  if (state_ == wire::kStateOff)
    changeState(wire::kStateAtRest);
  else
    setState(state_);
}

// Serves three cases: at rest it opens a charge, while accepting a total of 0 gives the money
// back, and any other total replaces the target of the running charge.
Outcome CashMachine::charge(std::int32_t total, bool autoClose) {
  if (total < 0) return refused(wire::kErrInvalidValue);
  if (state_ == wire::kStateAtRest && !operationOpen_) {
    if (total == 0) return refused(wire::kErrNotEnabled);
    if (cashBoxState(true) == 2) return refused(wire::kErrCoinCashBoxFull);
    if (cashBoxState(false) == 2) return refused(wire::kErrNoteCashBoxFull);
    openOperation(total, autoClose);
    changeState(wire::kStateAccepting);
    return {};
  }
  if (state_ != wire::kStateAccepting || !operationOpen_)
    return refused(state_ == wire::kStateStopped ? wire::kErrNotEnabled : wire::kErrNotIdle);
  autoClose_ = autoClose;
  if (total == 0) {
    afterReply_ = whileOpen([this] { giveBack(); });
    return {};
  }
  operation_.target = total;
  // The new total may already be covered: lowering it to 400 with 500 inserted closes the charge
  // once the reply is out.
  if (autoClose && operation_.inserted >= total) afterReply_ = whileOpen([this] { closeCharge(); });
  return {};
}

std::function<void()> CashMachine::whileOpen(std::function<void()> work) {
  // A reply that goes out late finds the operation as the customer left it:
  // one the machine closed itself meanwhile is not ended again.
  return [this, number = operation_.number, work = std::move(work)] {
    if (operationOpen_ && operation_.number == number) work();
  };
}

Outcome CashMachine::enable() {
  // Enabling twice is accepted and keeps the running operation with its inserted amount.
  if (state_ == wire::kStateAccepting) return {};
  if (state_ != wire::kStateAtRest) return refused(wire::kErrNotIdle);
  openOperation(0, false);
  changeState(wire::kStateAccepting);
  return {};
}

// With nothing to disable it still succeeds. Without payBack the inserted money stays in the
// machine and the operation simply ends.
Outcome CashMachine::disable(bool payBack) {
  if (state_ != wire::kStateAccepting || !operationOpen_) return {};
  if (payBack && operation_.inserted > 0)
    afterReply_ = whileOpen([this] { giveBack(); });
  else
    afterReply_ = whileOpen([this] { endOperation(0, ""); });
  return {};
}

// Ends a charge and pays its change: 500 inserted for 350 plans 150. The report kind stays
// Inserted, so a normal end reports the inserted amount against the charge's target, not the
// change.
void CashMachine::closeCharge() {
  const auto change = operation_.inserted - operation_.target;
  if (change <= 0) {
    endOperation(0, "");
    return;
  }
  auto plan = bestPlan(change);
  int coins = 0;
  std::string values, counts;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    if (!denominations_[i].coin || plan[i] == 0) continue;
    coins += plan[i];
    values += (values.empty() ? "" : ",") + number(denominations_[i].value);
    counts += (counts.empty() ? "" : ",") + number(plan[i]);
  }
  const int maxCoins = property(wire::P_MaxCoins);
  // Too many coins leave the operation open, and the plan waits for acceptPending or
  // rejectPending. A limit of 0 means no limit.
  if (maxCoins > 0 && coins > maxCoins) {
    pending_ = Pending::MaxCoins;
    pendingPlan_ = plan;
    send(wire::E_MAXCOINS, {values, counts});
    return;
  }
  startPayout(plan, change, wire::kStateMoving);
}

void CashMachine::giveBack() {
  // Set before the payout starts, so that its progress and its end are measured by what was paid
  // out.
  report_ = Report::PaidOut;
  startPayout(bestPlan(operation_.inserted), operation_.inserted, wire::kStateReturning);
}

std::vector<StockEntry> CashMachine::payableStock() const {
  std::vector<StockEntry> stock;
  // Denominations that do not pay out stay in the list with 0 pieces, which keeps the indexes in
  // step with denominations_.
  for (const auto& d : denominations_) stock.push_back({d.value, d.acceptState == kAcceptAndPay ? d.level : 0});
  return stock;
}

// For 80 from one 50 and one 20 there is no exact plan: the fallback takes both, leaving 10, which
// is added to the broken cents.
std::vector<int> CashMachine::bestPlan(std::int32_t amount) {
  const auto stock = payableStock();
  if (auto exact = planPayout(stock, amount)) return *exact;
  // No exact change: the largest pieces first without going over.
  std::vector<int> plan(stock.size(), 0);
  std::vector<std::size_t> order(stock.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](auto a, auto b) { return stock[a].value > stock[b].value; });
  std::int32_t left = amount;
  for (auto i : order) {
    // Skips values that would divide by zero or give a negative count.
    if (stock[i].value <= 0) continue;
    plan[i] = std::min(stock[i].available, static_cast<int>(left / stock[i].value));
    left -= plan[i] * stock[i].value;
  }
  brokenCents_ += left;
  return plan;
}

Outcome CashMachine::pay(std::int32_t amount, bool testOnly) {
  if (state_ != wire::kStateAtRest || operationOpen_) return refused(wire::kErrNotIdle);
  if (amount < 0) return refused(wire::kErrInvalidValue);
  const int maxPayout = property(wire::P_MaxPayout);
  if (maxPayout > 0 && amount > maxPayout) return refused(wire::kErrMaxPayout);
  auto plan = planPayout(payableStock(), amount);
  // Pay takes exact plans only, with no fallback to broken cents; the error tells a stock worth
  // less than the amount from one that cannot make it up.
  if (!plan) return refused(stockValue() < amount ? wire::kErrNotEnough : wire::kErrNotExact);
  if (testOnly) return {};
  afterReply_ = [this, amount, plan = *plan] { payOut(plan, amount); };
  return {};
}

Outcome CashMachine::paySpecific(const std::vector<std::int32_t>& values, const std::vector<int>& counts,
                                 bool testOnly) {
  if (state_ != wire::kStateAtRest || operationOpen_) return refused(wire::kErrNotIdle);
  if (values.size() != counts.size()) return refused(wire::kErrListLengths);
  std::vector<int> plan(denominations_.size(), 0);
  std::int32_t amount = 0;
  for (std::size_t k = 0; k < values.size(); ++k) {
    const Denomination* d = find(values[k]);
    if (!d || counts[k] < 0) return refused(wire::kErrInvalidValue);
    const auto i = static_cast<std::size_t>(d - denominations_.data());
    // Subtracting what is already planned makes a value listed twice count together: with a level
    // of 5, asking for 3 and then 3 again is refused, since only 2 are left.
    if (d->acceptState != kAcceptAndPay || counts[k] > d->level - plan[i]) return refused(wire::kErrNotEnough);
    plan[i] += counts[k];
    amount += counts[k] * d->value;
  }
  if (testOnly) return {};
  afterReply_ = [this, amount, plan] { payOut(plan, amount); };
  return {};
}

void CashMachine::payOut(const std::vector<int>& plan, std::int32_t amount) {
  openOperation(amount, false);
  // Must follow openOperation, which sets the report kind back to Inserted.
  report_ = Report::PaidOut;
  startPayout(plan, amount, wire::kStateMoving);
}

void CashMachine::runAfterReply() {
  // Taken out before it runs, so a second call finds nothing and work stored meanwhile is not
  // wiped.
  auto work = std::move(afterReply_);
  afterReply_ = nullptr;
  if (work) work();
}

void CashMachine::startPayout(const std::vector<int>& plan, std::int32_t target, int movingState) {
  payoutLeft_ = plan;
  payoutTarget_ = target;
  piecesPaid_ = 0;
  // A piece still scheduled for an earlier movement carries the old generation and is ignored.
  ++payoutGeneration_;
  changeState(movingState);
  continuePayout();
}

void CashMachine::continuePayout() {
  // Largest pieces first, as a dispenser empties its note drums before the coins.
  for (;;) {
    // The vector's size stands for "nothing found". Each pass searches again, so the loop can
    // leave after any piece and pick up from payoutLeft_ alone.
    std::size_t next = payoutLeft_.size();
    for (std::size_t i = 0; i < payoutLeft_.size(); ++i)
      if (payoutLeft_[i] > 0 && (next == payoutLeft_.size() || denominations_[i].value > denominations_[next].value))
        next = i;
    if (next == payoutLeft_.size()) break;
    // Checked before the piece leaves: with piecesBefore 2 the third piece stays in the stock. The
    // idle value -1 never matches, as piecesPaid_ counts up from 0.
    if (faultAfter_ == piecesPaid_) {
      const int error = faultError_;
      faultAfter_ = -1;
      faultError_ = 0;
      payoutLeft_.clear();
      // A stopped payout reports its own progress, also the change of a
      // charge: what is left is what a retry pays.
      report_ = Report::PaidOut;
      endOperation(error, errorText(error));
      return;
    }
    Denomination& d = denominations_[next];
    --payoutLeft_[next];
    --d.level;
    ++piecesPaid_;
    operation_.paidOut += d.value;
    send(wire::E_VALUEOUT, {number(operation_.paidOut), number(payoutTarget_), number(operation_.number)});
    if (!d.coin && holdNotesInBezel_) {
      noteInBezel_ = true;
      send(wire::E_NOTEHELDINBEZEL, {"1"});
      // No timer is set here: takeNote continues the payout.
      return;
    }
    if (paceNext([this] {
          if (!payoutLeft_.empty()) continuePayout();
        }))
      return;
  }
  payoutLeft_.clear();
  endOperation(0, "");
}

void CashMachine::endOperation(int error, const std::string& text) {
  // Closed before any event goes out, so a sink that reads the machine sees no open operation. The
  // state event must come ahead of Disabled, which carries the new state.
  operationOpen_ = false;
  pending_ = Pending::None;
  const auto current = report_ == Report::Inserted  ? operation_.inserted
                       : report_ == Report::PaidOut ? operation_.paidOut
                                                    : operation_.toCashBox;
  const auto target = report_ == Report::Inserted ? operation_.target : payoutTarget_;
  changeState(wire::kStateAtRest);
  send(wire::E_DISABLED,
       {number(error), text, number(current), number(target), number(state_), number(operation_.number)});
}

Outcome CashMachine::acceptPending() {
  switch (pending_) {
    case Pending::ProtectedNote:
      // Cleared at once, before the reply, so that a second answer to the same question is
      // refused.
      pending_ = Pending::None;
      // The lookup cannot come back empty: insert found this note before asking, and the list does
      // not change.
      afterReply_ = [this] { accept(*find(pendingNote_, false)); };
      return {};
    case Pending::MaxCoins:
      pending_ = Pending::None;
      afterReply_ = [this, plan = pendingPlan_] {
        startPayout(plan, operation_.inserted - operation_.target, wire::kStateMoving);
      };
      return {};
    case Pending::None:
      break;
  }
  return refused(wire::kErrUnexpected);
}

Outcome CashMachine::rejectPending() {
  switch (pending_) {
    case Pending::ProtectedNote:
      // The note goes back to the customer through the bezel.
      pending_ = Pending::None;
      // The note was never added to the operation or the stock, so there is nothing to take back.
      afterReply_ = [this] {
        noteInBezel_ = true;
        send(wire::E_NOTEHELDINBEZEL, {"1"});
      };
      return {};
    case Pending::MaxCoins: {
      // Only the notes of the change are paid; the coins stay owed.
      pending_ = Pending::None;
      auto plan = pendingPlan_;
      for (std::size_t i = 0; i < plan.size(); ++i)
        if (denominations_[i].coin) {
          // Change of 1150 as a 1000 note and coins of 100 and 50 pays the note and adds 150 to
          // the broken cents. The payout target stays 1150.
          brokenCents_ += plan[i] * denominations_[i].value;
          plan[i] = 0;
        }
      afterReply_ = [this, plan] { startPayout(plan, operation_.inserted - operation_.target, wire::kStateMoving); };
      return {};
    }
    case Pending::None:
      break;
  }
  return refused(wire::kErrUnexpected);
}

void CashMachine::discardOperation() {
  pending_ = Pending::None;
  // Only an operation that is accepting money is dropped; a payout or emptying under way goes on.
  // The host gets the state event but no Disabled.
  if (operationOpen_ && state_ == wire::kStateAccepting) {
    operationOpen_ = false;
    changeState(wire::kStateAtRest);
  }
}

void CashMachine::moveToCashBox(const std::vector<int>& pieces) {
  std::int32_t total = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) total += pieces[i] * denominations_[i].value;
  openOperation(total, false);
  report_ = Report::ToCashBox;
  payoutTarget_ = total;
  changeState(wire::kStateMoving);
  emptyingLeft_ = pieces;
  // Taking the fault at the start disarms it, so it applies to this move alone, even if the move
  // ends before reaching it.
  emptyingStopError_ = std::exchange(emptyingFaultError_, 0);
  emptyingStopAfter_ = std::exchange(emptyingFaultAfter_, -1);
  piecesMoved_ = 0;
  ++payoutGeneration_;
  continueEmptying();
}

void CashMachine::continueEmptying() {
  for (;;) {
    // Goes through the denominations in list order, not by value as a payout does.
    const auto next = std::find_if(emptyingLeft_.begin(), emptyingLeft_.end(), [](int n) { return n > 0; });
    if (next == emptyingLeft_.end()) break;
    if (piecesMoved_ == emptyingStopAfter_) {
      emptyingLeft_.clear();
      return endOperation(emptyingStopError_, errorText(emptyingStopError_));
    }
    Denomination& d = denominations_[static_cast<std::size_t>(next - emptyingLeft_.begin())];
    --*next;
    --d.level;
    ++d.cashBox;
    ++piecesMoved_;
    operation_.toCashBox += d.value;
    send(wire::E_VALUETOCASHBOX, {number(operation_.toCashBox), number(payoutTarget_), number(operation_.number)});
    if (paceNext([this] {
          if (!emptyingLeft_.empty()) continueEmptying();
        }))
      return;
  }
  emptyingLeft_.clear();
  endOperation(0, "");
}

// False tells the caller to go on with its own loop; true means that it must return, because the
// scheduler now holds the next step.
bool CashMachine::paceNext(std::function<void()> next) {
  if (pieceIntervalMs_ <= 0 || !scheduler_) return false;
  scheduler_(pieceIntervalMs_, [this, generation = payoutGeneration_, next = std::move(next)] {
    if (generation == payoutGeneration_) next();
  });
  return true;
}

Outcome CashMachine::emptyDevice(int kind) {
  if (state_ != wire::kStateAtRest || operationOpen_) return refused(wire::kErrNotIdle);
  if (kind != 1 && kind != 2 && kind != 5) return refused(wire::kErrDeviceId);
  std::vector<int> pieces;
  // For kind 5 every level is taken; otherwise the comparison picks coins for 1 and notes for 2.
  for (const auto& d : denominations_) pieces.push_back(kind == 5 || d.coin == (kind == 1) ? d.level : 0);
  afterReply_ = [this, pieces] { moveToCashBox(pieces); };
  return {};
}

Outcome CashMachine::emptyDeviceSpecific(const std::vector<std::int32_t>& values, const std::vector<int>& keep) {
  if (state_ != wire::kStateAtRest || operationOpen_) return refused(wire::kErrNotIdle);
  if (values.size() != keep.size()) return refused(wire::kErrListLengths);
  std::vector<int> pieces(denominations_.size(), 0);
  for (std::size_t k = 0; k < values.size(); ++k) {
    const Denomination* d = find(values[k]);
    if (!d || keep[k] < 0) return refused(wire::kErrInvalidValue);
    // `keep` is what remains: a level of 30 with 10 kept moves 20, and keeping more than the level
    // moves none. Values not listed are left alone, and a value listed twice uses its last entry.
    pieces[static_cast<std::size_t>(d - denominations_.data())] = std::max(0, d->level - keep[k]);
  }
  afterReply_ = [this, pieces] { moveToCashBox(pieces); };
  return {};
}

Outcome CashMachine::emptyCashBox(int kind) {
  if (kind != 1 && kind != 2 && kind != 5) return refused(wire::kErrDeviceId);
  for (auto& d : denominations_)
    if (kind == 5 || d.coin == (kind == 1)) d.cashBox = 0;
  return {};
}

Outcome CashMachine::emptyNoteCashBox(int number) {
  // The machine has one note cash box.
  if (number != 1) return refused(wire::kErrDeviceId);
  return emptyCashBox(2);
}

Outcome CashMachine::resetCounter(int kind) {
  if (kind != 1 && kind != 2 && kind != 5) return refused(wire::kErrDeviceId);
  // Written as exclusions so that kind 5 clears both counters.
  if (kind != 2) coinCounter_ = 0;
  if (kind != 1) noteCounter_ = 0;
  return {};
}

Outcome CashMachine::forceCoinLevel(std::int32_t value, int level, bool add) {
  Denomination* d = find(value, true);
  if (!d) return refused(wire::kErrInvalidValue);
  // Summed in 64 bits so that the range check sees the true result: 32760 plus 10 gives 32770 and
  // is refused. A negative `level` with `add` takes pieces away.
  const auto next = add ? std::int64_t{d->level} + level : std::int64_t{level};
  if (next < 0 || next > kMaxPieces) return refused(wire::kErrInvalidValue);
  d->level = static_cast<int>(next);
  return {};
}

// Drops everything in progress without a Disabled event. The new generation silences scheduled
// pieces, and clearing afterReply_ keeps work already promised from starting. Stock, cash boxes
// and counters are kept.
void CashMachine::reset() {
  pending_ = Pending::None;
  operationOpen_ = false;
  payoutLeft_.clear();
  emptyingLeft_.clear();
  ++payoutGeneration_;
  afterReply_ = nullptr;
  changeState(wire::kStateAtRest);
}

void CashMachine::closeAll() {
  // Resetting first means that a busy machine reports being at rest before it reports being off.
  reset();
  changeState(wire::kStateOff);
}

}  // namespace standins::controller
