/*
 * Checks the system's clock against the C library's local time, and a ManualClock against the
 * steps it is told to take. The current clock is shared by the whole process, so the tests also
 * check that the system's is in place before and after.
 */
#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "testsupport/ManualClock.h"

namespace pc = platform::clock;
using namespace std::chrono_literals;
using testsupport::ManualClock;

TEST(Clock, TheSystemClockReadsTheLocalTimeAndAMonotonicCount) {
  ASSERT_EQ(&pc::current(), &pc::systemClock());
  const auto local = [] {
    const std::time_t seconds = std::time(nullptr);
    std::tm t{};
    localtime_r(&seconds, &t);
    return pc::LocalDateTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
  };
  // The second may turn between two readings, so now() has to match the one taken before it or the
  // one taken after it.
  const auto before = local();
  const auto now = pc::now();
  EXPECT_TRUE(now == before || now == local()) << now.hour << ":" << now.minute << ":" << now.second;

  const double start = pc::monotonicMs();
  std::this_thread::sleep_for(5ms);
  // sleep_for waits at least the time asked for, so only a lower bound can be checked.
  EXPECT_GE(pc::monotonicMs() - start, 5.0);
}

TEST(Clock, AManualClockIsCurrentWhileItLivesAndMovesOnlyWhenTold) {
  {
    ManualClock clock({2026, 12, 31, 23, 59, 58});
    EXPECT_EQ(&pc::current(), &clock);
    EXPECT_EQ(pc::monotonicMs(), 0.0);
    struct Step {
      std::chrono::milliseconds by;
      pc::LocalDateTime then;
      double monotonic;
    } const steps[] = {
        {999ms, {2026, 12, 31, 23, 59, 58}, 999},  // to the second: not yet
        {1ms, {2026, 12, 31, 23, 59, 59}, 1000},
        {1s, {2027, 1, 1, 0, 0, 0}, 2000},  // a new year
        {24h * 58, {2027, 2, 28, 0, 0, 0}, 2000 + 86400000.0 * 58},
        {24h, {2027, 3, 1, 0, 0, 0}, 2000 + 86400000.0 * 59},  // 2027 has no 29 February
    };
    // Steps add up, so `monotonic` is the running total: 999, 1000, 2000, then whole days of
    // 86400000 ms.
    for (const auto& s : steps) {
      clock.advance(s.by);
      EXPECT_EQ(pc::now(), s.then) << s.then.month << "-" << s.then.day;
      EXPECT_EQ(pc::monotonicMs(), s.monotonic);
    }
    // Setting the date and time is not time passing.
    clock.set({2028, 2, 28, 12, 0, 0});
    // 2028 is a leap year, so this day ends on the 29th; the count goes from 59 days to 60,
    // untouched by set().
    clock.advance(24h);
    EXPECT_EQ(pc::now(), (pc::LocalDateTime{2028, 2, 29, 12, 0, 0}));
    EXPECT_EQ(pc::monotonicMs(), 2000 + 86400000.0 * 60);
  }
  EXPECT_EQ(&pc::current(), &pc::systemClock());
}
