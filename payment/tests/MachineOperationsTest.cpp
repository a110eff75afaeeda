// The record of the machine's operations, played through what the client
// raises and the starts of this link: each row a road the wire can take,
// each event checked for whose the record takes it to be.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "payment/core/MachineOperations.h"
#include "wire/MachineStates.h"

namespace lumo {
namespace {

using Whose = MachineOperations::Whose;
using Kind = MachineOperations::Kind;

struct Step {
  // Rest: the machine's state at rest raised; Held: the client reads
  // `number` more events than it has raised; End numbered 0 is the client's
  // own, raised as its frame is read.
  // LookedFor: the new link looked for the operation left, `value` its
  // finding.
  enum What { Began, In, Out, End, AtRest, LinkOpened, Rest, Held, LookedFor } what;
  std::uint8_t number = 0;
  std::int32_t value = 0;                // for a new link, the machine's state
  Whose expected = Whose::Current;       // for the events
  std::optional<std::int32_t> target{};  // that a start or an event names
};

Step began() { return {Step::Began}; }
Step beganFor(std::int32_t target) { return {Step::Began, 0, 0, Whose::Current, target}; }
// A pay-out of `target`.
Step beganPaying(std::int32_t target) { return {Step::Began, 1, 0, Whose::Current, target}; }
Step outFor(std::uint8_t n, std::int32_t v, std::int32_t target, Whose w) { return {Step::Out, n, v, w, target}; }
Step inFor(std::uint8_t n, std::int32_t v, std::int32_t target, Whose w) { return {Step::In, n, v, w, target}; }
Step endFor(std::uint8_t n, std::int32_t v, std::int32_t target, Whose w) { return {Step::End, n, v, w, target}; }
Step lookedFor(bool found) { return {Step::LookedFor, 0, found}; }
Step in(std::uint8_t n, std::int32_t v, Whose w) { return {Step::In, n, v, w}; }
Step out(std::uint8_t n, std::int32_t v, Whose w) { return {Step::Out, n, v, w}; }
Step end(std::uint8_t n, std::int32_t v, Whose w) { return {Step::End, n, v, w}; }
Step atRest() { return {Step::AtRest}; }
Step linkOpened(int state) { return {Step::LinkOpened, 0, state}; }
Step rest() { return {Step::Rest}; }
Step held(std::uint8_t events) { return {Step::Held, events}; }

// Every event but the client's own end comes through its queue: each one
// raised was read, and the client tells the record where it stands.
void play(MachineOperations& record, const std::vector<Step>& steps) {
  int i = 0;
  std::uint64_t read = 0, raised = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("step " + std::to_string(i++));
    const bool queued = step.what == Step::In || step.what == Step::Out || step.what == Step::Rest ||
                        (step.what == Step::End && step.number != 0);
    if (queued) read = std::max(read, ++raised);
    if (queued || step.what == Step::End) record.raising(raised, read);
    switch (step.what) {
      case Step::Began:
        record.began(step.number ? Kind::Pays : Kind::Takes, read, step.target);
        break;
      case Step::Rest:
        record.state(wire::kStateAtRest);
        break;
      case Step::Held:
        read += step.number;
        break;
      case Step::In:
        EXPECT_EQ(record.valueIn(step.value, step.number, step.target), step.expected);
        break;
      case Step::Out:
        EXPECT_EQ(record.valueOut(step.value, step.number, step.target), step.expected);
        break;
      case Step::End:
        EXPECT_EQ(record.end(0, step.value, step.number, step.target), step.expected);
        break;
      case Step::AtRest:
        record.endedAtRest();
        break;
      case Step::LinkOpened:
        record.linkOpened(std::uint8_t(step.value));
        break;
      case Step::LookedFor:
        record.lookedForLeft(step.value != 0);
        break;
    }
  }
}

TEST(MachineOperations, TellsWhoseEachEventIs) {
  const struct Row {
    const char* name;
    std::vector<Step> steps;
    bool open;
  } rows[] = {
      {"our charge, numbered by its first event",
       {began(), in(5, 500, Whose::Current), end(5, 500, Whose::Current)},
       false},
      {"a start refused began nothing: another till's sale is not ours",
       {in(9, 2000, Whose::Other), end(9, 2000, Whose::Other)},
       false},
      {"another till's late end during our charge",
       {in(9, 100, Whose::Other), began(), in(10, 500, Whose::Current), end(9, 100, Whose::Other)},
       true},
      {"the settled operation's late end during the next one",
       {began(), in(4, 500, Whose::Current), atRest(), began(), in(5, 2000, Whose::Current),
        end(4, 500, Whose::Earlier), end(5, 2000, Whose::Current)},
       false},
      {"a late end, its number never told, before the next charge's first coin",
       {began(), atRest(), began(), end(6, 0, Whose::Earlier), in(7, 2000, Whose::Current),
        end(7, 2000, Whose::Current)},
       false},
      {"a late end, its number never told, after the next charge's first coin",
       {began(), atRest(), began(), in(7, 2000, Whose::Current), end(6, 0, Whose::Earlier)},
       true},
      {"a controller that restarts behind the link numbers afresh",
       {began(), in(1, 500, Whose::Current), end(1, 500, Whose::Current), began(), in(1, 2000, Whose::Current),
        out(1, 750, Whose::Current), end(1, 2000, Whose::Current)},
       false},
      {"a controller that restarts after a settle that saw the rest",
       {began(), in(1, 500, Whose::Current), atRest(), began(), in(1, 2000, Whose::Current)},
       true},
      {"the late end of an operation seen at rest, its number known",
       {began(), in(1, 500, Whose::Current), atRest(), began(), end(1, 500, Whose::Earlier),
        in(2, 2000, Whose::Current)},
       true},
      {"numbers that wrap",
       {began(), in(254, 500, Whose::Current), end(254, 500, Whose::Current), began(), in(1, 2000, Whose::Current)},
       true},
      {"a new link forgets the old numbers",
       {began(), in(3, 500, Whose::Current), end(3, 500, Whose::Current), linkOpened(wire::kStateAtRest), began(),
        end(3, 0, Whose::Current)},
       false},
      {"the client's own end (0) is the current operation's",
       {began(), in(8, 100, Whose::Current), end(0, 0, Whose::Current)},
       false},
      {"what the client held at its own end (0) still tells the charge's number",
       {began(), held(2), end(0, 0, Whose::Current), out(7, 50, Whose::Current), end(7, 0, Whose::Current), began(),
        in(8, 2000, Whose::Current)},
       true},
      {"another till's coin read after the client's own end (0) is not the charge's",
       {began(), held(1), end(0, 0, Whose::Current), held(1), rest(), in(8, 200, Whose::Other)},
       false},
      {"the machine's end read after the client's own end (0) is not the next charge's",
       {began(), end(0, 0, Whose::Current), began(), end(7, 0, Whose::Earlier), in(8, 2000, Whose::Current)},
       true},
      {"another till's coin after the rest of a charge whose number was never told",
       {began(), rest(), in(8, 200, Whose::Other), end(7, 0, Whose::Current)},
       false},
      {"a rest read before the start is not the charge's",
       {held(1), began(), rest(), in(7, 500, Whose::Current)},
       true},
      {"another till's sale of another target than our start's is not ours",
       {beganFor(500), inFor(101, 1250, 1250, Whose::Other), endFor(101, 1250, 1250, Whose::Other),
        inFor(7, 500, 500, Whose::Current)},
       true},
      {"another till's give-up of our target numbers our charge (the amounts tell it)",
       {beganFor(1250), endFor(101, 0, 1250, Whose::Current)},
       false},
      {"our end repeated after the next start begins no fresh count",
       {began(), in(2, 2000, Whose::Current), end(2, 2000, Whose::Current), began(), end(2, 2000, Whose::Earlier),
        in(3, 2000, Whose::Current)},
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MachineOperations record;
    play(record, row.steps);
    EXPECT_EQ(record.open(), row.open);
  }
}

// What the machine holds as a new link starts is this object's only while
// an operation it began is left open there, however many links ago.
TEST(MachineOperations, AnOperationHeldAtANewLinkIsOursOnlyWhenOneOfOursWasLeftOpen) {
  const struct Row {
    const char* name;
    std::vector<Step> steps;
    int state;
    std::optional<Whose> held;
  } rows[] = {
      {"nothing held", {began(), in(3, 200, Whose::Current)}, wire::kStateAtRest, std::nullopt},
      {"the till just started beside another till's sale", {}, wire::kStateAccepting, Whose::Other},
      {"our charge open as the link ended",
       {began(), in(3, 200, Whose::Current)},
       wire::kStateAccepting,
       Whose::Earlier},
      {"our charge ended before the link did",
       {began(), in(3, 200, Whose::Current), end(3, 200, Whose::Current)},
       wire::kStateAccepting,
       Whose::Other},
      {"our charge left over a link on which nothing began",
       {began(), in(3, 200, Whose::Current), linkOpened(wire::kStateStopped)},
       wire::kStateStopped,
       Whose::Earlier},
      {"our charge left, the machine at rest at the link between",
       {began(), in(3, 200, Whose::Current), linkOpened(wire::kStateAtRest)},
       wire::kStateAccepting,
       Whose::Other},
      {"our charge left, not found by its number on the new link",
       {began(), in(3, 200, Whose::Current), lookedFor(false), linkOpened(wire::kStateAccepting)},
       wire::kStateAccepting,
       Whose::Other},
      {"our charge left, found by its number on the new link",
       {began(), in(3, 200, Whose::Current), lookedFor(true), linkOpened(wire::kStateAccepting)},
       wire::kStateAccepting,
       Whose::Earlier},
      {"our charge left, then one of ours ended on the new link",
       {began(), in(3, 200, Whose::Current), linkOpened(wire::kStateAccepting), began(), in(1, 500, Whose::Current),
        end(1, 500, Whose::Current)},
       wire::kStateAccepting,
       Whose::Other},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MachineOperations record;
    play(record, row.steps);
    EXPECT_EQ(record.heldAtStart(std::uint8_t(row.state)), row.held);
  }
}

// What leaves the machine while a pay-out of ours is open, under the number
// of an operation already over (a board that counts afresh mid-way), is
// that pay-out's only when the event names the pay-out's own target.
TEST(MachineOperations, APayOutCountsWhatLeftUnderAnotherNumberOnlyForItsOwnTarget) {
  const struct {
    std::int32_t target;
    std::int32_t paid;
  } rows[] = {{700, 500}, {2000, 200}};
  for (const auto& row : rows) {
    SCOPED_TRACE("target " + std::to_string(row.target));
    MachineOperations record;
    play(record, {began(), in(4, 500, Whose::Current), end(4, 500, Whose::Current), beganPaying(700),
                  outFor(5, 200, 700, Whose::Current), outFor(4, 500, row.target, Whose::Earlier)});
    ASSERT_NE(record.current(), nullptr);
    EXPECT_EQ(record.current()->gaveBack, row.paid);
  }
}

// What a charge left holds: what it took less what it gave back, each the
// most its running totals reported.
TEST(MachineOperations, ABalanceIsWhatWasTakenLessWhatWasGivenBack) {
  MachineOperations record;
  play(record, {began(), in(2, 500, Whose::Current), in(2, 700, Whose::Current), in(2, 1300, Whose::Current),
                out(2, 50, Whose::Current), end(2, 1300, Whose::Current)});
  ASSERT_NE(record.current(), nullptr);
  EXPECT_EQ(record.current()->balance(), 1250);
  EXPECT_TRUE(record.current()->endHeard);
}

// The client raises what it read before a start's reply only once the call
// has returned, after the record heard of the start: where each event stands
// in the order of reading, not what it carries, says whether it can be the
// started operation's. Another till's sale is of the same amount as ours.
TEST(MachineOperations, AnEventReadBeforeTheStartsReplyIsNeverTheStartedOperations) {
  const struct Row {
    const char* name;
    std::vector<Step> steps;
    std::uint8_t number;  // the started operation's, as the record learns it
    bool open;
  } rows[] = {
      {"another till's whole sale read before our reply",
       {held(2), began(), in(9, 1250, Whose::Other), end(9, 1250, Whose::Other), in(10, 2000, Whose::Current)},
       10,
       true},
      {"another till's end alone read before our reply",
       {held(1), began(), end(9, 1250, Whose::Other), in(10, 2000, Whose::Current), end(10, 2000, Whose::Current)},
       10,
       false},
      {"another till's coin before our reply, its end behind it",
       {held(1), began(), in(9, 1250, Whose::Other), end(9, 1250, Whose::Other), in(10, 2000, Whose::Current)},
       10,
       true},
      {"another till's end read before our reply, raised behind the client's own end of ours",
       {held(1), began(), end(0, 0, Whose::Current), end(9, 1250, Whose::Other)},
       0,
       false},
      {"an ended sale's end again before our reply is no fresh count",
       {began(), in(1, 500, Whose::Current), end(1, 500, Whose::Current), held(1), began(), end(1, 500, Whose::Earlier),
        in(2, 2000, Whose::Current)},
       2,
       true},
      {"our settled charge's late end before our reply is that charge's",
       {began(), atRest(), held(1), began(), end(6, 0, Whose::Earlier), in(7, 2000, Whose::Current)},
       7,
       true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MachineOperations record;
    play(record, row.steps);
    ASSERT_NE(record.current(), nullptr);
    EXPECT_EQ(record.current()->number, row.number);
    EXPECT_EQ(record.open(), row.open);
  }
}

}  // namespace
}  // namespace lumo
