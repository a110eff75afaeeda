#pragma once
// Feeds the record of the machine's operations (MachineOperations.h) with
// every value, end and state event the client raises, and hands each
// window, settle and wait only the events of its own operation, as the
// record placed them: which operation an event belongs to is decided here
// (by the rule of OwnEvents.h, plain C++ that the settle's model search
// plays too) and nowhere else, so no follower filters the shared stream
// of the machine, which also carries another till's operations and the
// late words of ours before. Made right after the payment object has its
// client, so that its receivers run before any window's; it makes itself
// the data model's feed (DadesGlobals::feed) for its life.
//
// A follower names where its operations begin: with the one of ours
// current as it follows (a refund window over its opener's pay-out, an
// operation left open, the wait for an emptying begun), or with the next
// one a start of ours begins (a money window, the cash-box windows and
// the closing's wait, which begin their own). It hears each ValueIN,
// ValueOUT, ValueToCashBox and ProcessInterrupted of those, and of none
// other; the machine's state it takes from the client itself.
//
// It hears its operation's end once, as the record decided it (the first
// of the end heard, the machine found at rest, the link lost): `end` for
// the end heard, `endedUnheard` for the others. The feed alone writes an
// end into the record: a settle or a wait that finds the machine at rest
// with nothing queued says so (restSeen), one whose question the machine
// answered says that (answered), and the record decides. The link lost is
// told to every follower, also to one whose operation has not begun: no
// event can come for it any more.
//
//   connections_ = DG->feed->follow(OperationFeed::From::Next, this,
//                                   {.end = guarded(&Window::ownEnd)});
#include <QMetaObject>
#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "payment/core/MachineOperations.h"
#include "payment/core/OwnEvents.h"

namespace tw {
class _TWarden;
}

namespace lumo {

class DadesGlobals;

class OperationFeed : public QObject {
  Q_OBJECT

 public:
  OperationFeed(tw::_TWarden& TW, DadesGlobals& DG);
  ~OperationFeed() override;

  enum class From { Current, Next };

  // What a follower does with its operations' events; any may be left out.
  struct Handlers {
    std::function<void(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation)> valueIn{};
    std::function<void(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation)> valueOut{};
    std::function<void(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation)> toCashBox{};
    std::function<void(std::uint8_t State, std::int32_t Value, std::int32_t target, std::uint8_t Operation)>
        interrupted{};
    std::function<void(std::int32_t ErrorCode, const std::string& ErrorDescription, std::int32_t CurrentValue,
                       std::int32_t TargetValue, std::uint8_t State, std::uint8_t Operation)>
        end{};
    std::function<void(MachineOperations::Ending how)> endedUnheard{};
  };

  // The handlers hear the events of our operations from `from` on, within
  // `context` (released with it, or with the connections returned).
  std::vector<QMetaObject::Connection> follow(From from, QObject* context, Handlers handlers);

  // The record it feeds, for what a follower asks of its operation.
  const MachineOperations& record() const { return record_; }

  // A settle found the machine at rest with nothing queued after a quiet
  // spell, the current operation's end not heard: it ended there.
  void restSeen();
  // The machine answered the link's question: the current operation, left
  // at rest, has ended there when nothing the client read waits to be
  // raised and the machine rests or runs another till's operation
  // (QuietLink.h, endedUnheard). True when that ended it.
  bool answered();

 signals:
  // An event of the operation of ours current, once the record has it.
  void ownValueIn(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation);
  void ownValueOut(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation);
  void ownToCashBox(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation);
  void ownInterrupted(std::uint8_t State, std::int32_t Value, std::int32_t target, std::uint8_t Operation);
  void ownEnd(std::int32_t ErrorCode, const std::string& ErrorDescription, std::int32_t CurrentValue,
              std::int32_t TargetValue, std::uint8_t State, std::uint8_t Operation);
  void ownEndedUnheard(MachineOperations::Ending how);

 private:
  // The current operation of ours began at `first` or later.
  bool followed(std::uint64_t first) const;

  tw::_TWarden& TW_;
  DadesGlobals& DG_;
  MachineOperations& record_;
  OwnEvents own_{record_};  // what each event is, and who hears it
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace lumo
