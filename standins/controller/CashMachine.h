#pragma once
// The money of the simulated cash machine and what happens to it: levels per
// denomination, two cash boxes (coins, notes), counters, the machine state
// and the running operation. Customers insert coins and notes, the host asks
// for charges and payouts, and every change goes out as the machine's event
// frames through the event sink, in the order a controller reports them.
//
// Machine states: 0 not started, 1 at rest, 2 accepting money, 3 giving
// money back, 6 stopped with an operation open, 7 paying out or moving money
// to the cash box. An operation always ends with the state back at 1 first
// and then "$100" (Disabled) with its error, amounts, state and number.
//
// Plain C++: the frames are the encoded bytes of the wire codec.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "standins/controller/MachineConfig.h"
#include "standins/controller/MachineErrors.h"
#include "standins/controller/PayoutPlan.h"
#include "wire/MachineStates.h"

namespace standins::controller {

// The most pieces a level may hold: hosts keep levels in 16 bits.
inline constexpr int kMaxPieces = 32767;

struct Denomination {
  std::int32_t value = 0;
  bool coin = true;
  int level = 0;  // pieces in the change stock
  int maxLevel = 0;
  int lowLevel = 0;
  int acceptState = kAcceptAndPay;
  int cashBox = 0;  // pieces in the cash box of its kind
};

// The outcome of a request: refused ones carry the machine's error number and
// its own wording, which the client passes on unchanged.
struct Outcome {
  int error = 0;
  std::string text;
  bool ok() const { return error == 0; }
};

class CashMachine {
 public:
  using EventSink = std::function<void(const std::string& frame)>;

  explicit CashMachine(const MachineConfig& config = MachineConfig::euro());

  void setEventSink(EventSink sink) { sink_ = std::move(sink); }

  // --- the customer and the script -------------------------------------
  // A coin or note put into the machine; refused (with the reason) when the
  // machine is not accepting, the value is unknown or it is inhibited.
  Outcome insert(std::int32_t value, bool coin);
  // The customer takes the note held in the bezel ("$113|0#").
  Outcome takeNote();
  void pushWarning(int code, const std::string& text);
  // Moves to any state and reports it ("$106").
  void setState(int state);
  // Notes of these values stop for the operator's decision ("$105").
  void setProtectedNotes(std::set<std::int32_t> values) { protectedNotes_ = std::move(values); }
  const std::set<std::int32_t>& protectedNotes() const { return protectedNotes_; }
  // Paid-out notes wait in the bezel until taken ("$113|1#").
  void setHoldNotesInBezel(bool hold) { holdNotesInBezel_ = hold; }
  bool holdsNotesInBezel() const { return holdNotesInBezel_; }
  // The next payout stops with `error` (27 no coin found, 28 note not
  // verified, 70 payout timeout) after `piecesBefore` pieces.
  void failNextPayout(int error, int piecesBefore);
  // The next move of change to the cash box (EmptyDevice,
  // EmptyDeviceSpecific) stops with `error` after `piecesBefore` pieces,
  // as a jammed transport does.
  void failNextEmptying(int error, int piecesBefore);
  // Pieces of a payout, or of a move to the cash box, leave this many
  // milliseconds apart (0: all at once); the scheduler runs the later ones.
  using Scheduler = std::function<void(int ms, std::function<void()>)>;
  void setScheduler(Scheduler scheduler) { scheduler_ = std::move(scheduler); }
  void setPieceInterval(int ms) { pieceIntervalMs_ = ms; }
  int pieceInterval() const { return pieceIntervalMs_; }

  // --- host requests (the command desk calls these) ---------------------
  void startUp();
  Outcome charge(std::int32_t total, bool autoClose);  // Totalize
  Outcome enable();
  Outcome disable(bool payBack);
  Outcome pay(std::int32_t amount, bool testOnly);
  Outcome paySpecific(const std::vector<std::int32_t>& values, const std::vector<int>& counts, bool testOnly);
  // The work that a successful request leaves running after its reply
  // (payouts, emptying, the close of a charge that is already covered);
  // the desk calls it once the reply has gone out.
  void runAfterReply();
  Outcome acceptPending();
  Outcome rejectPending();
  void discardOperation();
  Outcome emptyDevice(int kind);  // moves the change stock to the cash box
  Outcome emptyDeviceSpecific(const std::vector<std::int32_t>& values, const std::vector<int>& keep);
  Outcome emptyCashBox(int kind);        // the operator emptied it: 1 coins, 2 notes, 5 both
  Outcome emptyNoteCashBox(int number);  // cash box number of the note side
  Outcome resetCounter(int kind);
  Outcome forceCoinLevel(std::int32_t value, int level, bool add);
  void reset();
  void closeAll();
  // The controller's board restarted behind its service, the link kept:
  // it numbers its operations from 1 again.
  void numberAfresh() { nextOperation_ = 1; }
  // The same in the middle of the open operation: what is left of it, its
  // end included, carries number 1, and the next one is 2.
  void numberAfreshFromHere();

  // --- reads ----------------------------------------------------------
  int state() const { return state_; }
  const MachineConfig& config() const { return config_; }
  const std::vector<Denomination>& denominations() const { return denominations_; }
  // The denomination of a value: the coin when `coin`, else the note;
  // nothing when the machine has none.
  Denomination* find(std::int32_t value, std::optional<bool> coin = std::nullopt);
  const Denomination* find(std::int32_t value, std::optional<bool> coin = std::nullopt) const;
  std::int64_t stockValue() const;
  int cashBoxState(bool coins) const;  // 0 OK, 1 almost full, 2 full
  int coinCounter() const { return coinCounter_; }
  int noteCounter() const { return noteCounter_; }
  std::int32_t brokenCents(bool reset);
  bool pendingQuestion() const { return pending_ != Pending::None; }
  bool noteInBezel() const { return noteInBezel_; }

  // The running or last operation.
  struct Operation {
    int number = 0;
    std::int32_t target = 0;
    std::int32_t inserted = 0;
    std::int32_t paidOut = 0;
    std::int32_t toCashBox = 0;
    std::vector<std::int32_t> insertedPieces;
  };
  const Operation& operation() const { return operation_; }
  // What the host reads of the open operation (0 when none is open): the
  // amount inserted and the target (while money goes out, the amount that
  // is going out). Paid-out and cash-box amounts are those of `operation()`.
  bool operationOpen() const { return operationOpen_; }
  std::int32_t openInserted() const { return operationOpen_ ? operation_.inserted : 0; }
  std::int32_t openTarget() const;

  // Properties by id; ids 4 (ConfigID) and 19 (DeviceType) are read-only
  // from the host's side.
  std::int32_t property(int id) const { return properties_[static_cast<std::size_t>(id)]; }
  Outcome setProperty(int id, std::int32_t value);
  // The 22 values joined by "|", in id order.
  std::vector<std::string> propertyFields() const;

  // The language of the machine's wording (SetLanguage), Spanish at first.
  void setLanguage(int language) { language_ = language; }
  std::string errorText(int error) const { return machineErrorText(error, language_); }

 private:
  enum class Pending { None, ProtectedNote, MaxCoins };

  void send(int code, const std::vector<std::string>& fields);
  void changeState(int state);
  // The work a reply leaves for the operation open now, done only while
  // that operation is still open.
  std::function<void()> whileOpen(std::function<void()> work);
  void openOperation(std::int32_t target, bool autoClose);
  void accept(Denomination& d);
  void closeCharge();
  void giveBack();
  // The pieces for `amount`: the exact plan when there is one, else the
  // most the stock can give without going over; the rest is broken cents.
  std::vector<int> bestPlan(std::int32_t amount);
  std::vector<StockEntry> payableStock() const;
  // A payout operation of its own (Pay, PaySpecific).
  void payOut(const std::vector<int>& plan, std::int32_t amount);
  void startPayout(const std::vector<int>& plan, std::int32_t target, int movingState);
  void continuePayout();
  void moveToCashBox(const std::vector<int>& pieces);
  void continueEmptying();
  // Runs `next` one piece interval later, unless the pieces go all at once
  // (false); the operation dropped meanwhile drops it.
  bool paceNext(std::function<void()> next);
  Outcome refused(int error) const { return {error, errorText(error)}; }
  void endOperation(int error, const std::string& text);

  MachineConfig config_;
  int language_ = 0;
  EventSink sink_;
  Scheduler scheduler_;
  int pieceIntervalMs_ = 0;
  // Changes whenever a payout or a move to the cash box starts or is
  // dropped, so that a piece scheduled for an earlier one does not go out.
  std::uint64_t payoutGeneration_ = 0;
  std::vector<Denomination> denominations_;
  std::array<std::int32_t, 22> properties_{};
  int state_ = wire::kStateOff;
  int nextOperation_ = 1;
  Operation operation_;
  bool operationOpen_ = false;
  bool autoClose_ = false;
  // What the end of the operation reports against its target: the amount
  // inserted (a charge), paid out (a payout or a give-back) or moved to the
  // cash box (an emptying).
  enum class Report { Inserted, PaidOut, ToCashBox };
  Report report_ = Report::Inserted;
  std::function<void()> afterReply_;
  Pending pending_ = Pending::None;
  std::int32_t pendingNote_ = 0;
  std::vector<int> pendingPlan_;
  std::set<std::int32_t> protectedNotes_;
  bool holdNotesInBezel_ = false;
  bool noteInBezel_ = false;
  int coinCounter_ = 0;
  int noteCounter_ = 0;
  std::int32_t brokenCents_ = 0;
  // The payout in progress: pieces still to pay, per denomination index.
  std::vector<int> payoutLeft_;
  std::int32_t payoutTarget_ = 0;
  int faultError_ = 0;
  int faultAfter_ = -1;
  int piecesPaid_ = 0;
  int emptyingFaultError_ = 0;
  int emptyingFaultAfter_ = -1;
  // The move to the cash box in progress: pieces still to move, per
  // denomination index, and the fault it was given when it started.
  std::vector<int> emptyingLeft_;
  int emptyingStopError_ = 0;
  int emptyingStopAfter_ = -1;
  int piecesMoved_ = 0;
};

}  // namespace standins::controller
