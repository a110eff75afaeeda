/*
 * Checks that waitForMessages processes what is due, returns early once a message was handled, and
 * blocks without using the processor meanwhile.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QElapsedTimer>
#include <QTimer>

#include "platform/forms/Wait.h"

using platform::forms::waitForMessages;

namespace {

// User plus system time of the whole process, its other threads included.
double cpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

}  // namespace

// Other messages of the thread may end a wait too; the test only relies on
// its own one ending it early.
TEST(WaitForMessages, AMessageEndsTheWaitAfterItWasProcessed) {
  QObject context;
  bool handled = false;
  QTimer::singleShot(10, &context, [&] { handled = true; });
  QElapsedTimer clock;
  clock.start();
  // One call could wait 5000 ms, so staying under 2000 ms shows that the 10 ms timer ended it.
  for (int i = 0; i < 20 && !handled; ++i) waitForMessages(5000);
  EXPECT_TRUE(handled);
  EXPECT_LT(clock.elapsed(), 2000);
}

TEST(WaitForMessages, WaitingCostsNoProcessorTime) {
  const double cpuBefore = cpuMilliseconds();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 200) waitForMessages(int(200 - clock.elapsed()));
  EXPECT_LT(cpuMilliseconds() - cpuBefore, 50) << "the wait must block, not spin";
}

TEST(WaitForMessages, PendingMessagesAreAllProcessed) {
  QObject context;
  int handled = 0;
  for (int i = 0; i < 3; ++i) QTimer::singleShot(0, &context, [&] { ++handled; });
  // A single call has to run all three timers, not return after the first.
  waitForMessages(1000);
  EXPECT_EQ(handled, 3);
}
