#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "platform/forms/Timers.h"
#include "platform/forms/Wait.h"

using platform::forms::waitForMessages;
using platform::forms::WindowTimer;

namespace {

// Processes messages for about `ms` milliseconds.
void pump(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) waitForMessages(int(ms - clock.elapsed()));
}

}  // namespace

TEST(WindowTimer, RunsOnlyWhenEnabledWithAnInterval) {
  WindowTimer timer;
  int ticks = 0;
  timer.setHandler([&] { ++ticks; });
  EXPECT_FALSE(timer.enabled());
  EXPECT_EQ(timer.interval(), 0);

  timer.setEnabled(true);
  EXPECT_FALSE(timer.running()) << "interval 0 runs nothing";
  timer.setInterval(10);
  EXPECT_TRUE(timer.running());
  pump(60);
  EXPECT_GE(ticks, 2);

  timer.setInterval(-5);
  EXPECT_EQ(timer.interval(), 10) << "a negative interval is ignored";
  timer.setInterval(0);
  EXPECT_TRUE(timer.enabled());
  EXPECT_FALSE(timer.running()) << "interval 0 stops the ticks, unlike a QTimer";
  const int before = ticks;
  pump(40);
  EXPECT_EQ(ticks, before);

  timer.setInterval(10);
  timer.setEnabled(false);
  pump(40);
  EXPECT_EQ(ticks, before);
}

TEST(WindowTimer, EnablingAgainRestartsThePeriod) {
  WindowTimer timer;
  int ticks = 0;
  timer.setHandler([&] { ++ticks; });
  timer.setInterval(80);
  timer.setEnabled(true);
  // Re-enabling every 30 ms keeps pushing the first tick away.
  for (int i = 0; i < 5; ++i) {
    pump(30);
    timer.setEnabled(true);
  }
  EXPECT_EQ(ticks, 0);
  pump(150);
  EXPECT_GE(ticks, 1);
}

TEST(WindowTimer, TicksOnlyWhileMessagesAreProcessed) {
  WindowTimer timer;
  int ticks = 0;
  timer.setHandler([&] { ++ticks; });
  timer.setInterval(5);
  timer.setEnabled(true);
  QElapsedTimer busy;
  busy.start();
  while (busy.elapsed() < 30) {
  }
  EXPECT_EQ(ticks, 0) << "no tick in the middle of other code";
  waitForMessages(20);
  EXPECT_GE(ticks, 1);
}
