/*
 * Checks DespatxarEvents on queues filled by hand: a waiting count of 1 holds everything back, and
 * a count of 0 empties the queue, including what a handler adds meanwhile.
 */
#include "cashclient/tests/DecoderFixture.h"

#include "cashclient/core/EventQueue.h"

using namespace tw;
using tw::testing::RecordingRaiser;

namespace {

EventPendent record(std::uint8_t code, std::int32_t value) {
  EventPendent e;
  e.Codi = code;
  e.lPar1 = value;
  return e;
}

// Queues a further event from inside a handler, as a handler that pumps messages may see.
class QueueingRaiser : public RecordingRaiser {
 public:
  EventQueue* queue = nullptr;
  void raiseValueIN(std::int32_t c, std::int32_t t, std::uint8_t o) override {
    RecordingRaiser::raiseValueIN(c, t, o);
    // Only value 1 adds a record; the added value 3 does not match, so the dispatch comes to an
    // end.
    if (c == 1) queue->push_back(record(107, 3));
  }
};

}  // namespace

TEST(EventQueue, NothingIsRaisedWhileAWaitRuns) {
  EventQueue queue{record(107, 1)};
  RecordingRaiser raiser;
  const std::int16_t waiting = 1;
  DespatxarEvents(queue, waiting, raiser);
  EXPECT_TRUE(raiser.raised.empty());
  EXPECT_EQ(queue.size(), 1u);
}

TEST(EventQueue, OldestFirstUnknownDroppedLateOnesInTheSameTick) {
  // Code 101 yields no raise, and value 3, queued while 1 is being raised, comes out after 2.
  EventQueue queue{record(107, 1), record(101, 0), record(108, 2)};
  QueueingRaiser raiser;
  raiser.queue = &queue;
  const std::int16_t idle = 0;
  DespatxarEvents(queue, idle, raiser);
  EXPECT_EQ(raiser.raised, (std::vector<std::string>{"ValueIN(1,0,0)", "ValueOUT(2,0,0)", "ValueIN(3,0,0)"}));
  EXPECT_TRUE(queue.empty());
}
