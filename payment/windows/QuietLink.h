#pragma once
// A link can stay open while nothing comes on it any more (a cable pulled
// further along, a controller that hangs): only a question left unanswered
// tells. A window that waits on the machine's operation checks the link
// once a second: when it has carried nothing for kQuietLinkMs, the machine
// is asked for its state, and no answer within the question's own wait
// (5 s) ends the link as a close does (State 0, error 90, StateChange). A
// machine that answers goes on; one that waits for a customer says nothing
// for long and is asked again every time the bound runs out. One that
// answers, nothing queued, after it was seen at rest since the operation
// waited for began (endedUnheard), has ended that operation, whatever
// number its end carried: the wait ends there. It rests only between
// operations, so what it runs by then is another till's, and what that
// operation sends is no word of ours: such a wait asks kQuietLinkMs after
// the rest, however busy the link (askWhenRested).

namespace tw {
class _TWarden;
}

namespace lumo {

class MachineOperations;

inline constexpr int kLinkCheckMs = 1000;
inline constexpr double kQuietLinkMs = 20000;

// Asks the machine for its state when the link has carried nothing for
// kQuietLinkMs, counted from `watchedSinceMs` (the clock's count) at the
// earliest: a link quiet since before the wait began was only idle. True
// when it asked and the machine answered.
bool askWhenQuiet(tw::_TWarden& TW, double watchedSinceMs);

// Asks the machine for its state once kQuietLinkMs have passed since
// `restedAtMs` (the clock's count when the operation waited for was seen
// over at the machine), whatever the link carried since. True when it
// asked and the machine answered.
bool askWhenRested(tw::_TWarden& TW, double restedAtMs);

// The record's last operation of ours is still open, the machine was seen
// at rest since it began, and stands at rest or in another till's
// operation with nothing the client read still waiting to be raised: the
// operation is over at the machine, its end not heard as its own (late, or
// told by a controller whose numbers contradict themselves). Asked by the
// feed (OperationFeed::answered) once the machine answered the link's
// question, which comes after everything it sent before; the record then
// ends the operation.
bool endedUnheard(const tw::_TWarden& TW, const MachineOperations& record);

}  // namespace lumo
