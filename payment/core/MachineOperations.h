#pragma once
// What the machine's events and this link's replies say of its operations,
// kept in one place for every window, settle and wait of the payment
// object: which operation an event belongs to, whether an operation has
// ended, what it took and gave back. Plain C++: the binding
// (payment/windows/OperationFeed.h) feeds it every ValueIN, ValueOUT,
// ValueToCashBox, Disabled and StateChange the client raises, before any
// window hears them, and the calls that start an operation tell it when
// the machine accepted the start: how many events the client had read as
// it read the start's reply.
//
// The machine numbers its operations (1 to 254, then 1 again; 0 is no
// operation's: the client's own end for a frame it could not decode). An
// operation of this link is the one begun by a start command of ours that
// the machine accepted; a start refused (37 while another till's operation
// runs) began nothing. Its number is the first one that no operation known
// here had, from an event read after the start's reply. The controller
// sends a start's reply before that operation's events, so what the client
// read before the reply (and raises only after it, once the call has
// returned) is never the started operation's, whatever it carries: another
// till's sale that ended just before our start, of the same amount or not,
// is that till's. An operation no start of ours began (another till's on
// the same machine) is recorded, so that its late events are known, and is
// never this link's.
//
// The machine counts afresh on a new link (linkOpened forgets every
// number), and when its controller restarted behind a kept link: the wire
// shows that only by numbers, as an event of an operation of ours begun
// and not numbered yet that carries the number of one already ended: its
// end (Disabled) heard, or, for any event but an end, the machine seen at
// rest after it. No event of an operation comes after its own end, nor any
// but its end after the rest it left, so that number is a new operation's,
// and the older ones are forgotten.
//
// What the machine holds as a new link starts is ours only while an
// operation this object began, on the link that ended or on one before it,
// is still open there: the machine runs one operation at a time, and one
// this object never began (also at its first link, the till just started)
// is another till's, neither told to this operator nor discarded by it.
// While we were away ours may have ended and another till's begun, so the
// new link finds ours again only by its own number (a read of that number
// the machine answers, lookedForLeft): one whose number no event told, or
// that the machine does not answer for, is over or cannot be told from
// another till's, and what the machine holds is nobody's of ours.
//
// An operation of ours may be taken to have ended without the machine's
// end heard (the machine at rest with nothing queued, after a settle; or
// the client's own end numbered 0 for an end frame it could not decode):
// the machine's Disabled may still be on its way. While its number is not known, the first Disabled
// heard of a number that no operation here has, before the next operation
// of ours told its number by a ValueIN, ValueOUT or ValueToCashBox, is that
// late end and not the next one's (and, like every event of it, one read
// after its start's reply).
//
// The client raises its end numbered 0 as it reads the frame, ahead of
// the events it still holds: those read before that frame (and after the
// start's reply) are the operation's or older ones', and still tell its
// number. What it reads after that frame may be another till's sale begun
// on the machine since: no event but the operation's late end is taken
// for it. So too once the machine was seen at rest after the start (a
// state read after the start's reply): it rests only between operations,
// and what follows the rest, but the late end, may be another till's.
//
// An event that would tell the number of our operation not numbered yet
// names a target (what a sale is to take, what a pay-out is to pay): one
// naming another target than our start set (or a Totalize of ours since)
// is another till's, whatever its number, as a controller that wrote
// another link's frames on ours would give it; nor is what such an event
// reports paid counted for a pay-out of ours (see valueOut). A start that
// names no target (an Enable, an emptying) checks none.
//
// A controller that repeats an end (the same number, error and amount as
// one heard) begins no fresh count with it: the repeat tells nothing.
//
// A controller whose numbers contradict themselves (a board that restarted
// in the middle of an operation and counts afresh, the link kept) puts an
// operation's later events under the number of one already over: they are
// not taken as the open operation's, but what left the machine while a
// pay-out of ours was open is counted as that pay-out's (see valueOut), and
// the machine seen at rest since the start (leftAtRest) ends every
// wait for the operation whatever its end's number.
//
// An operation of ours ends once, here, and nowhere else: by its end heard,
// by the machine seen at rest with nothing queued since it began
// (endedAtRest, which the feed calls when a settle or the link's question
// found it so), or by its link lost, whichever came first (`ending`). The
// feed tells its followers that first one only; what comes after it (the
// late end of one ended at rest) is kept here and told to nobody. A link
// lost ends the operation's wait but not the operation: the machine may
// still run it, and a later link settles it (leftOpen). Nor does the
// client's own end numbered 0 end it: it ends the wait (ended), but the
// frame lost may have been any of the operation's, and until the machine's
// end, its rest or the link's loss the operation still runs there.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace lumo {

class MachineOperations {
 public:
  // Whose an event is.
  enum class Whose {
    Current,  // of the last operation this link began (also after its end)
    Earlier,  // of an operation of ours before it, or one we ended unheard
    Other,    // of an operation this link did not begin (another till's)
  };

  // What the end's CurrentValue reports: what a charge took in, what a
  // payment paid out, what an emptying moved to the cash box.
  enum class Kind { Takes, Pays, Empties };

  // How an operation of ours ended, as first decided.
  enum class Ending { Heard, AtRest, LinkLost };

  struct Operation {
    Kind kind = Kind::Takes;
    std::uint8_t number = 0;           // 0 while no event told it
    bool ours = false;                 // begun by a start of this link
    bool ended = false;                // its end heard, or taken from the machine's rest
    bool endHeard = false;             // its Disabled came
    std::int32_t error = 0;            // its Disabled's ErrorCode
    std::int32_t took = 0;             // the most its ValueIN events, its end or a read reported
    std::int32_t gaveBack = 0;         // the most its ValueOUT events reported
    std::int32_t toCashBox = 0;        // the most its ValueToCashBox events reported
    std::optional<std::int32_t> told;  // the balance last shown to the operator
    // Ended by the client's own end (numbered 0, for a frame it could not
    // decode) while the client still held events it had read before that
    // frame (`heldThrough`: how many it had read then): what it held still
    // tells the operation's number.
    bool heldAfterItsEnd = false;
    std::uint64_t heldThrough = 0;
    // The client's count of events read as it read the reply that accepted
    // the start: only those read later can be the operation's.
    std::uint64_t startRead = 0;
    // Seen at rest since its start: it has ended at the machine, and only
    // its end may still come.
    bool leftAtRest = false;
    // A frame of it the client could not decode came before its end: only
    // the end tells what that frame carried.
    bool frameLost = false;
    // The targets our start and our Totalize since named for it; none when
    // its start named none.
    std::vector<std::int32_t> targets;
    // Which start of this object began it: 1 for the first, counted over
    // every link, so that a window or wait tells the operations begun
    // since it opened from those before.
    std::uint64_t serial = 0;
    // The first of its end heard, the machine seen at rest, its link lost.
    std::optional<Ending> ending;
    // What it took less what it gave back.
    std::int32_t balance() const { return took - gaveBack; }
  };

  // --- fed by the binding and the start commands ---
  // A new link is open, the machine in `machineState` at its start:
  // nothing of the old one's numbers comes on it, and an operation of ours
  // left open stays left (leftOpen()) unless the machine is at rest.
  void linkOpened(std::uint8_t machineState);
  // A start command of this link was accepted: a new operation of ours,
  // its number not known yet. `readBeforeReply` is the client's count of
  // events read as it read the start's reply (all it had read by then when
  // it read none): an event fed later whose place (raising()) is not beyond
  // it was read before that reply.
  // `target` is what the start named: a sale's amount, a pay-out's.
  void began(Kind kind, std::uint64_t readBeforeReply, std::optional<std::int32_t> target = std::nullopt);
  // A Totalize of ours names the current operation a new target.
  void retargeted(std::int32_t target);
  // Each event, where it stands told by raising() just before, with the
  // target it names.
  Whose valueIn(std::int32_t value, std::uint8_t number, std::optional<std::int32_t> target = std::nullopt);
  Whose valueOut(std::int32_t value, std::uint8_t number, std::optional<std::int32_t> target = std::nullopt);
  Whose toCashBox(std::int32_t value, std::uint8_t number);
  Whose end(std::int32_t error, std::int32_t value, std::uint8_t number,
            std::optional<std::int32_t> target = std::nullopt);
  // The client's own end (numbered 0) for a frame it could not decode that
  // was no end (a coin's, a state's, a reply's): it ends nothing, since the
  // operation runs on at the machine, and what the customer put in with
  // that frame is still told by its end or a read. Whose that end is.
  Whose notDecoded();
  // The machine's state as it reports it, in the order of the events; 0
  // ends the link, and with it the current operation's wait.
  void state(std::uint8_t machineState);
  // A read of what the current operation holds (ValueIN of 255).
  void read(std::int32_t value);
  // The current operation of ours, open, was found over at the machine (at
  // rest with nothing queued) without its end heard. True when that ended
  // it, and not an end or the link's loss before.
  bool endedAtRest();
  // The operator was shown `figure` as the current operation's balance, or,
  // before any of this link began, as the balance of the one carried over
  // from the link before: a link lost again does not show it twice.
  void told(std::int32_t figure);
  // Where the event about to be fed stands among those the client read:
  // `raised` of them raised so far (it among them when it was queued, so
  // `raised` is its own place in the order of reading), `read` read so far.
  void raising(std::uint64_t raised, std::uint64_t read);

  // --- asked ---
  // Whose an event carrying `number` is, as the last one fed said.
  Whose whose(std::uint8_t number) const;
  // The last operation this link began, since the link opened.
  const Operation* current() const;
  // An operation of ours is open: begun, and not heard or seen to end (the
  // client's own end numbered 0 counting as heard).
  bool open() const;
  // How the current operation of ours ended, once it did (none while it
  // runs, or no operation of ours is current).
  std::optional<Ending> ending() const;
  // The machine still runs an operation of ours: one whose end was neither
  // heard from the machine nor found at rest, and that the machine has not
  // been seen at rest since it began. Once it rested, what the machine
  // takes or pays is another till's, and nothing more goes to the machine
  // for ours: no stop, discard, Totalize or read.
  bool runsAtTheMachine() const;
  // The same of the operation begun by our start `serial`.
  bool runsAtTheMachine(std::uint64_t serial) const { return runsAtTheMachine() && current_->serial == serial; }
  // Over at the machine, its end not heard: open, and left at rest.
  bool restedUnended() const { return open() && current_->leftAtRest; }
  // The machine in `machineState` holds an operation that is not ours:
  // ours has ended there, or none of ours was begun since the link opened.
  bool holdsAnothers(std::uint8_t machineState) const;
  // The serial the next start of ours will give its operation.
  std::uint64_t nextSerial() const { return serials_ + 1; }
  // The operation of ours still open at the machine as the last link ended,
  // on this link (before linkOpened) or carried over the links since; none
  // once an operation of ours began after it, or once the machine was seen
  // at rest after it.
  const Operation* leftOpen() const;
  // A new link looked for the operation left open (leftOpen()) at the
  // machine by its own number, before linkOpened: not `found`, it is ours
  // no more, and what the machine holds is another till's.
  void lookedForLeft(bool found);
  // The operation carried over from the link before (leftOpen() after
  // linkOpened) goes on as the current one, under its own number, what was
  // shown of it kept.
  void resumedLeft(std::uint64_t readBefore);
  // Whose the operation the machine holds as a new link starts is, before
  // or after linkOpened (`machineState` as the start-up found it): none at
  // rest, Earlier when one of ours is left open, otherwise Other.
  std::optional<Whose> heldAtStart(std::uint8_t machineState) const;
  // The `target` an event or a read tells, if any, is one `op` was set
  // (any is, for an operation whose start named none).
  static bool itsTarget(const Operation& op, std::optional<std::int32_t> target);
  // The machine's state as last reported (0 before the first report).
  std::uint8_t machineState() const { return state_; }

 private:
  // What the end of an operation of this kind reports, as far as heard.
  static std::int32_t reported(const Operation& op);
  // Another operation known by `number` than the current one.
  Operation* other(std::uint8_t number);
  const Operation* other(std::uint8_t number) const;
  // An operation of ours taken to have ended, its end not heard nor its
  // number known; the current one only when `currentToo`.
  Operation* owingItsEnd(bool currentToo);
  // A pay-out of ours still open, when an event carrying `number` (an end
  // when `isEnd`) and naming its `target` is of an operation already over:
  // see valueOut.
  Operation* payingUnderAnotherNumber(std::uint8_t number, bool isEnd, std::optional<std::int32_t> target);
  // Whose an event of `number` is and which operation it tells of (none
  // for 0 with no operation of ours), learning the current operation's
  // number, the machine's fresh count or another till's operation from it.
  // `target` is the event's, when it tells its operation's target.
  std::pair<Whose, Operation*> place(std::uint8_t number, bool isEnd, std::optional<std::int32_t> target);

  std::optional<Operation> current_;
  std::optional<Operation> carried_;  // left open by a link before this one
  std::vector<Operation> known_;      // the others since the link opened, oldest first
  std::uint8_t state_ = 0;
  std::uint64_t read_ = 0, raised_ = 0;  // as the event being fed found them
  std::uint64_t serials_ = 0;            // the operations of ours begun so far
};

}  // namespace lumo
