#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <vector>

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

// Processes messages until `done` holds; false when it still does not after
// a time far beyond any tick asked for, so a loaded machine only slows the
// test down.
bool pumpUntil(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 10000) waitForMessages(50);
  return done();
}

// A coarse timer may fire up to 5% before its period is over.
constexpr qint64 earliestTick(int period) { return period * 95 / 100; }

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
  EXPECT_TRUE(pumpUntil([&] { return ticks >= 2; })) << "it keeps ticking";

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
  constexpr int kPeriod = 80;
  WindowTimer timer;
  QElapsedTimer clock;
  qint64 lastEnabled = 0;
  std::vector<qint64> sinceEnabled;  // for each tick, the time since the last enabling
  timer.setHandler([&] { sinceEnabled.push_back(clock.elapsed() - lastEnabled); });
  timer.setInterval(kPeriod);
  clock.start();
  timer.setEnabled(true);
  // Re-enabling every 30 ms keeps pushing the first tick away. Were the
  // period not restarted, a tick would come 20 ms after the third enabling.
  // A machine too busy to re-enable in time may let a tick through, but
  // never sooner than a whole period after the last enabling.
  for (int i = 0; i < 5; ++i) {
    pump(30);
    lastEnabled = clock.elapsed();
    timer.setEnabled(true);
  }
  const size_t ticksWhileEnabling = sinceEnabled.size();
  ASSERT_TRUE(pumpUntil([&] { return sinceEnabled.size() > ticksWhileEnabling; })) << "the tick still comes";
  for (qint64 wait : sinceEnabled) EXPECT_GE(wait, earliestTick(kPeriod)) << "a tick before its period was over";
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
