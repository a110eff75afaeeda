// A charge of ours left at the machine by a lost link, and the next calls'
// connections, as the payment object's own reconnection (Reconnection.h)
// looks for it, records what it found and opens the new link, over a model
// machine that goes on while we are away, searched over every way it may:
// - our charge (its number told by an event, or not yet; 5,00 in, taking
//   money or stopped; its 5,00 shown to the operator before, or not) takes
//   a coin, stops, accepts again, or ends and the machine rests;
// - at rest, another till's sale begins (for the same amount as ours or
//   another, and with money in of its own), stops, ends; the controller
//   restarts and numbers afresh, so that the next sale carries our old
//   number, for another amount (one for ours too could not be told from
//   ours by anything the wire says);
// - the link ends among a connection's reads (the connection fails), or
//   once a connection is done (the next call connects again).
// The reads a connection sends may name another till's sale (our old
// number after a restart, or the one running for a charge no event
// numbered): they move nothing, and the judge looks at what they lead to.
// Every run is judged against what the model machine truly holds:
// - the operator is never shown another till's money, nor ours other than
//   what it holds, nor the same figure again (once shown, by a box before
//   the link was lost or a connection before, it is not shown twice);
// - ours, its number known, still at the machine as a connection finds it,
//   is found and what it holds shown, unless that figure was shown before;
// - nothing is dropped of another till's sale (the connection's discards
//   with OnErrorDiscard);
// - the record keeps ours left after a connection only while ours runs at
//   the machine, and, its number known, does keep it then, with what the
//   operator was shown of it (the next call's settle, or the connection
//   after a link lost again, shows only what differs); ours, its number
//   known, still at the machine (stopped or taking money), is resumed for
//   the next call to settle, and nothing else is; nor does a connection
//   drop it (the settle does, once it told what ours kept).
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "payment/core/MachineOperations.h"
#include "payment/core/MachineReads.h"
#include "payment/core/OwnEvents.h"
#include "payment/core/Reconnection.h"
#include "payment/screens/tests/ModelSearch.h"
#include "wire/MachineStates.h"

namespace lumo::model {
namespace {

constexpr std::uint8_t kOurs = 7;            // our charge's number, and the first a restarted controller reaches again
constexpr std::uint8_t kNext = 8;            // the next sale's, the controller counting on
constexpr std::int32_t kTarget = 1250;       // our charge's amount
constexpr std::int32_t kOtherTarget = 2000;  // another amount
constexpr std::int32_t kIn = 500;            // what our charge holds as the link is lost
constexpr std::int32_t kCoin = 200;
constexpr std::int32_t kOtherIn = 300;  // what another till's sale has taken as it runs
constexpr std::uint8_t kAll = 255;
// More happenings than this while away is a model that goes round in circles.
constexpr int kMaxSteps = 50;
constexpr std::size_t kMaxDepth = 60, kMaxStates = 2000000;

std::string money(std::int32_t cents) {
  return std::to_string(cents / 100) + "," + (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
}

// How often each kind of thing may happen in one run.
struct Budget {
  std::uint8_t coins = 0;       // ours takes one while it takes money
  std::uint8_t stops = 0;       // ours stops on its own (2 to 6)
  std::uint8_t accepts = 0;     // ours accepts again (6 to 2)
  std::uint8_t oursEnds = 0;    // ours ends, the machine rests
  std::uint8_t restarts = 0;    // at rest, the controller restarts and numbers afresh
  std::uint8_t otherSales = 0;  // at rest, another till's sale begins
  std::uint8_t otherStops = 0;  // another till's sale stops (2 to 6)
  std::uint8_t otherEnds = 0;   // another till's sale ends, the machine rests
  std::uint8_t linkLosses = 0;  // among a connection's reads, or once it is done
};

struct Sale {
  std::uint8_t number = 0;
  std::int32_t target = 0;
  std::int32_t took = 0;
  bool ours = false;
};

// The machine as the controller runs it, whatever link is up, and the
// reads and discards a new link sends it.
class AwayMachine : public MachineReads {
 public:
  AwayMachine(Choices& choices, Budget budget, std::uint8_t state)
      : choices_(choices), left_(budget), state_(state), running_(Sale{kOurs, kTarget, kIn, true}), last_(*running_) {}

  void hash(Hash& h) const {
    h << state_ << restarted_ << linkUp_ << running_.has_value() << last_.number << last_.target << last_.took
      << last_.ours << left_.coins << left_.stops << left_.accepts << left_.oursEnds << left_.restarts
      << left_.otherSales << left_.otherStops << left_.otherEnds << left_.linkLosses;
  }

  bool oursRuns() const { return running_ && running_->ours; }
  const std::optional<Sale>& running() const { return running_; }
  bool linkUp() const { return linkUp_; }
  bool mayLoseLink() const { return left_.linkLosses > 0; }
  void loseLink() {
    --left_.linkLosses;
    linkUp_ = false;
  }

  // While we are away, one of what may come, or the caller's own way (true).
  bool happen(const char* own) {
    enum Way { Own, Coin, Stops, Accepts, OursEnds, Restarts, OtherSale, OtherStops, OtherEnds };
    const bool taking = state_ == wire::kStateAccepting, stopped = state_ == wire::kStateStopped;
    const bool ours = oursRuns(), other = running_ && !ours;
    std::vector<const char*> names{own};
    std::vector<Way> ways{Own};
    const auto offer = [&](bool may, Way way, const char* name) {
      if (!may) return;
      names.push_back(name);
      ways.push_back(way);
    };
    offer(ours && taking && left_.coins, Coin, "our charge takes a coin of 2,00");
    offer(ours && taking && left_.stops, Stops, "our charge stops on its own");
    offer(ours && stopped && left_.accepts, Accepts, "our charge accepts again");
    offer(ours && left_.oursEnds, OursEnds, "our charge ends, the machine rests");
    offer(!running_ && !restarted_ && left_.restarts, Restarts, "the controller restarts and numbers afresh");
    offer(!running_ && left_.otherSales, OtherSale, "another till's sale begins and takes 3,00");
    offer(other && taking && left_.otherStops, OtherStops, "another till's sale stops");
    offer(other && left_.otherEnds, OtherEnds, "another till's sale ends, the machine rests");
    switch (ways[std::size_t(choices_.pick(std::span(names.data(), names.size())))]) {
      case Own:
        return true;
      case Coin:
        --left_.coins;
        running_->took += kCoin;
        break;
      case Stops:
        --left_.stops;
        state_ = wire::kStateStopped;
        break;
      case Accepts:
        --left_.accepts;
        state_ = wire::kStateAccepting;
        break;
      case OursEnds:
        --left_.oursEnds;
        rest();
        break;
      case Restarts:
        --left_.restarts;
        restarted_ = true;
        break;
      case OtherSale: {
        --left_.otherSales;
        // After a restart the count reaches our old number again; a sale
        // for our amount under it would be ours to anything the wire says.
        const std::int32_t target =
            restarted_ || choices_.pick({"for 12,50, as ours", "for 20,00"}) == 1 ? kOtherTarget : kTarget;
        running_ = last_ = Sale{restarted_ ? kOurs : kNext, target, kOtherIn, false};
        state_ = wire::kStateAccepting;
        break;
      }
      case OtherStops:
        --left_.otherStops;
        state_ = wire::kStateStopped;
        break;
      case OtherEnds:
        --left_.otherEnds;
        rest();
        break;
    }
    return false;
  }

  // The next call's link comes up, the start-up done.
  void connects() { linkUp_ = true; }

  // --- MachineReads, as the controller answers a new link ---
  std::uint8_t state() const override { return state_; }
  bool readBalance(std::uint8_t number, std::int32_t& balance) override {
    return answer(number, [&](const Sale& sale) { balance = sale.took; });
  }
  bool readTarget(std::uint8_t number, std::int32_t& target) override {
    return answer(number, [&](const Sale& sale) { target = sale.target; });
  }
  // One that names another till's sale is judged as sent, though the
  // machine drops only one that takes money.
  void discard(std::uint8_t number) override {
    if (!linkUp_ || !running_ || (number != kAll && number != running_->number)) return;
    choices_.fail(running_->ours ? "the connection dropped ours before the next call's settle told what it kept"
                                 : "a discard named another till's sale");
    if (state_ == wire::kStateAccepting) rest();
  }

 private:
  // The machine answers for the one it runs (255) or the last it began, by
  // its number: for one not running, nothing held; the link may end under
  // the read.
  template <typename Tell>
  bool answer(std::uint8_t number, Tell tell) {
    if (linkUp_ && mayLoseLink() && choices_.pick({"the read answered", "the link ends under the read"}) == 1)
      loseLink();
    if (!linkUp_) return false;
    if (number != kAll && number != last_.number) return false;
    tell(running_ ? *running_ : Sale{});
    return true;
  }

  void rest() {
    running_.reset();
    state_ = wire::kStateAtRest;
  }

  Choices& choices_;
  Budget left_;
  std::uint8_t state_;
  bool restarted_ = false;
  bool linkUp_ = false;
  std::optional<Sale> running_;
  Sale last_;  // the last sale begun: the controller answers for its number
};

// What the record says of the operation left, for the search's states.
void hashRecord(Hash& h, const MachineOperations& record) {
  const auto op = [&h](const MachineOperations::Operation* operation) {
    h << (operation != nullptr);
    if (!operation) return;
    h << operation->number << operation->ended << operation->leftAtRest << operation->ending.has_value()
      << operation->ending.value_or(MachineOperations::Ending::Heard) << operation->told.value_or(-1) << operation->took
      << operation->targets.size();
  };
  op(record.current());
  op(record.leftOpen());
  h << record.machineState();
}

struct Row {
  const char* key;  // names the test
  const char* name;
  Budget budget;
};

void play(Choices& choices, const Row& row, bool discard) {
  choices.stateOf([](Hash&) {});
  const bool numbered = choices.pick({"our charge's number told", "no event told our charge's number"}) == 0;
  const bool shownBefore = numbered && choices.pick({"its 5,00 not shown", "its 5,00 shown by a box before"}) == 1;
  const std::uint8_t atLoss = choices.pick({"taking money as the link is lost", "stopped as the link is lost"}) == 0
                                  ? wire::kStateAccepting
                                  : wire::kStateStopped;
  AwayMachine machine(choices, row.budget, atLoss);
  // The record as the lost link left it, fed by the feed's own rule.
  MachineOperations record;
  OwnEvents own(record);
  record.linkOpened(wire::kStateAtRest);
  record.began(MachineOperations::Kind::Takes, 0, kTarget);
  record.raising(1, 1);
  if (numbered) own.valueIn(kIn, kTarget, kOurs);
  own.state(atLoss);
  if (shownBefore) record.told(kIn);
  own.state(wire::kStateOff);
  Reconnection again(record, machine);
  std::optional<std::int32_t> lastShown = shownBefore ? std::optional(kIn) : std::nullopt;
  int connection = 0;
  choices.stateOf([&](Hash& h) {
    h << discard << numbered << connection << lastShown.value_or(-1);
    machine.hash(h);
    hashRecord(h, record);
  });
  for (;; ++connection) {
    for (int steps = 0; !machine.happen("the next call connects"); ++steps)
      if (steps == kMaxSteps) choices.fail("away for good");
    std::int32_t told = again.toldBefore();
    machine.connects();
    const Reconnection::Found found = again.look();
    // The connection fails with the loss, and the next call connects again.
    if (!machine.linkUp()) continue;
    const std::optional<std::int32_t> figure = again.recordFound(found, told);
    const std::optional<Sale> running = machine.running();
    if (figure) {
      if (!machine.oursRuns()) choices.fail("the operator shown " + money(*figure) + " of another till's sale or none");
      if (*figure != running->took)
        choices.fail("the operator shown " + money(*figure) + " where ours holds " + money(running->took));
      if (figure == lastShown) choices.fail("the operator shown " + money(*figure) + " again");
      lastShown = figure;
    } else if (numbered && machine.oursRuns() && running->took != lastShown) {
      choices.fail("ours holds " + money(running->took) + " at the machine and the operator was not told");
    }
    const bool resumes = again.opened(discard, 0, told);
    // The new link reports where the machine stands once its discards are done.
    own.state(machine.state());
    if (resumes && !machine.oursRuns())
      choices.fail("resumed for the next call to settle, where the machine holds no charge of ours");
    if (!resumes && numbered && machine.oursRuns())
      choices.fail("ours, its number known, runs at the machine and is not handed on to the next call's settle");
    if (record.leftOpen() && !machine.oursRuns())
      choices.fail("the record keeps ours left where the machine holds another till's sale or none");
    if (!record.leftOpen() && numbered && machine.oursRuns())
      choices.fail("the record forgot ours, its number known, while the machine holds it");
    // The next call's settle of it, and the connection after a link lost
    // again, show only what differs from what the record holds as shown.
    if (const auto* left = record.leftOpen(); left && left->told != lastShown)
      choices.fail("the record holds " + (left->told ? money(*left->told) : std::string("nothing")) +
                   " as shown of ours where the operator was shown " +
                   (lastShown ? money(*lastShown) : std::string("nothing")));
    if (!machine.mayLoseLink() || choices.pick({"the call goes on", "the link is lost again"}) == 0) return;
    machine.loseLink();
    own.state(wire::kStateOff);
  }
}

// Each row searches every run of a machine whose budget stresses one side
// (the budgets are the search's bound), with OnErrorDiscard False and True,
// and prints how many distinct runs it played.
const Row kRows[] = {
    {"OursGoesOn",
     "our charge takes a coin, stops, accepts again; the link lost twice",
     {.coins = 1, .stops = 1, .accepts = 1, .linkLosses = 2}},
    {"OursEndsAnotherSale",
     "our charge ends, another till's sale begins, stops and ends; the link lost twice",
     {.coins = 1, .oursEnds = 1, .otherSales = 1, .otherStops = 1, .otherEnds = 1, .linkLosses = 2}},
    {"RestartNumbersAfresh",
     "our charge ends, the controller restarts, another till's sale under our number stops; the link lost twice",
     {.stops = 1, .oursEnds = 1, .restarts = 1, .otherSales = 1, .otherStops = 1, .linkLosses = 2}},
    {"AllOfItThreeLosses",
     "each of it once, a controller restart among it; the link lost three times",
     {.coins = 1,
      .stops = 1,
      .accepts = 1,
      .oursEnds = 1,
      .restarts = 1,
      .otherSales = 1,
      .otherStops = 1,
      .otherEnds = 1,
      .linkLosses = 3}},
};

class Reconnect : public ::testing::TestWithParam<std::tuple<Row, bool>> {};

TEST_P(Reconnect, EveryRunFindsOnlyOurLeftChargeAndTellsItOnce) {
  const auto& [row, discard] = GetParam();
  Search search([&](Choices& choices) { play(choices, row, discard); }, kMaxDepth, kMaxStates);
  search.run();
  std::cout << "[ model ] " << row.name << ", OnErrorDiscard " << (discard ? "True" : "False") << ": " << search.runs()
            << " distinct runs over " << search.states() << " states, " << search.cutRuns() << " cut, "
            << search.failedRuns() << " failed\n";
  for (const Failure& failure : search.failures()) ADD_FAILURE() << failure.why << "\nrun:" << failure.trail;
  EXPECT_EQ(search.failedRuns(), 0u);
  EXPECT_EQ(search.cutRuns(), 0u);
}

std::string rowName(const ::testing::TestParamInfo<std::tuple<Row, bool>>& param) {
  return std::string(std::get<0>(param.param).key) + (std::get<1>(param.param) ? "_OnErrorDiscard" : "");
}

INSTANTIATE_TEST_SUITE_P(, Reconnect, ::testing::Combine(::testing::ValuesIn(kRows), ::testing::Bool()), rowName);

}  // namespace
}  // namespace lumo::model
