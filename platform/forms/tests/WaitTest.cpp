#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QElapsedTimer>
#include <QTimer>

#include "platform/forms/Wait.h"

using platform::forms::waitForMessages;

namespace {

double cpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

}  // namespace

TEST(WaitForMessages, AMessageEndsTheWaitAfterItWasProcessed) {
  bool handled = false;
  QTimer::singleShot(10, [&] { handled = true; });
  QElapsedTimer clock;
  clock.start();
  waitForMessages(5000);
  EXPECT_TRUE(handled);
  EXPECT_LT(clock.elapsed(), 2000);
}

TEST(WaitForMessages, WithoutMessagesItSleepsTheWholeTimeAtNoCost) {
  const double cpuBefore = cpuMilliseconds();
  QElapsedTimer clock;
  clock.start();
  waitForMessages(200);
  EXPECT_GE(clock.elapsed(), 190);
  EXPECT_LT(cpuMilliseconds() - cpuBefore, 50) << "the wait must block, not spin";
}

TEST(WaitForMessages, PendingMessagesAreAllProcessed) {
  int handled = 0;
  for (int i = 0; i < 3; ++i) QTimer::singleShot(0, [&] { ++handled; });
  waitForMessages(1000);
  EXPECT_EQ(handled, 3);
}
