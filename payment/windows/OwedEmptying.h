#pragma once
// The emptying of the cash boxes that a closing owes the machine. A closing
// whose end was heard is told as its end says, with the cash-box counts it
// read; when another till's sale, accepted as the machine rested before this
// link read that end, makes the client refuse EmptyCashBox (it asks for the
// machine at rest), those counts stay on the machine's counters. Left there,
// the next emptying, this till's or another's, tells them again; kept out of
// what this till reads, they would be kept out of the pieces that reach the
// cash boxes after another till emptied them too (the machine tells no link
// of an emptying). So the emptying is owed, and carried out once the machine
// rests, only while nothing can have moved the cash boxes since the counts
// told were read:
// - on the link that read them, the machine reported no piece reaching a
//   cash box since (a ValueToCashBox of any till's operation, read after
//   that read's reply, or a frame the client could not decode, which may
//   have been one): the counters hold what was told, or nothing if
//   another till emptied them meanwhile, and recording them emptied loses
//   no piece. It goes out without a reply wait as the machine is seen at
//   rest with nothing queued and no call of the host runs, so that no
//   other till's emptying and no new piece come between (a call of the
//   host that came while it was on the wire waits for it). That rest may
//   reach a slow link late, with another till's sale begun behind it: the
//   machine's state is asked first, without a reply wait, and the emptying
//   goes only if everything the machine reported before it answered (the
//   wire's order) still leaves it at rest with no piece moved. A sale
//   begun after that answer and before the emptying reaches the machine,
//   one round trip of this link, can still lose its pieces to it: the
//   machine takes EmptyCashBox whatever it runs, and tells no link which
//   pieces it recorded emptied;
// - before each call, and once a connection has started, it is settled
//   within the call: the counters are read again and must be the ones told
//   (after a new link, or the payment object started again: the owed
//   emptying is kept in the settings, `OwesEmptying` and `OwedC200`,
//   `OwedN2000`, ...), and it is sent when the machine rests; while another
//   till's operation runs nothing goes into it, and the rest after it sends
//   it, as above.
// Once pieces reached the cash boxes since (another till's sale put a note
// there), or the counters read differ, the emptying would record those
// pieces emptied untold: it is given up, and the next emptying tells the
// closing's counts again rather than lose a piece. An emptying of ours
// recorded meanwhile settles it too.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "payment/windows/EventBindings.h"

namespace lumo {

class DadesGlobals;

class OwedEmptying {
 public:
  // Made once the data model has its client; `idle` says no call of the
  // host runs. It makes itself the data model's (DadesGlobals::owedEmptying)
  // for its life.
  OwedEmptying(DadesGlobals& DG, std::function<bool()> idle);
  ~OwedEmptying();
  OwedEmptying(const OwedEmptying&) = delete;
  OwedEmptying& operator=(const OwedEmptying&) = delete;

  // A closing told the cash-box counts last read (DadesGlobals::CashBox)
  // and could not record them emptied.
  void owe();
  // An emptying of ours of the coins' or the notes' cash box, or both, was
  // recorded: nothing is owed of it any more. The other still holds what
  // was told of it, and is owed still.
  void emptied(bool coins, bool notes);
  // A connection has started: what is owed is read from the settings, and
  // nothing is known of what moved while no link of ours watched.
  void linkStarted();
  // Within a call, before its operation: see above.
  void settle();
  bool owed() const { return counts_.has_value(); }

 private:
  void stateChanged(std::uint8_t state);
  void pieceToCashBox();
  // A frame the client could not decode may have told a piece reaching a
  // cash box.
  void frameLost();
  // No call of the host runs, nothing of ours is on the wire, and as far
  // as this link has told, the machine rests with nothing moved.
  bool mayEmpty() const;
  // The machine's state is asked first; its answer sends the emptying.
  void sendAtRest();
  void emptyAtRest();
  // The counts last read are the ones owed.
  bool countsTold() const;
  void forget();
  void save() const;

  DadesGlobals& DG_;
  std::function<bool()> idle_;
  std::optional<std::vector<std::int16_t>> counts_;  // per denomination, as told
  bool watched_ = false;                             // this link has lasted since the counts were read
  std::uint64_t readThrough_ = 0;                    // the events read as they were read
  bool moved_ = false;                               // a piece reached a cash box since
  bool sending_ = false;                             // the emptying between calls, or its question, is on the wire
  EventBindings watch_;
};

}  // namespace lumo
