/*
 * Keeps a local date-time and a monotonic count under one mutex, so threads can read the clock
 * while the test moves it. Fields are converted to a time point on the way in and back on the way
 * out, which leaves the carrying over of minutes, days and months to chrono.
 */
#include "testsupport/ManualClock.h"

namespace testsupport {
namespace {

using namespace std::chrono;
using platform::clock::LocalDateTime;

local_time<milliseconds> toTime(const LocalDateTime& when) {
  const local_days date{year{when.year} / month{unsigned(when.month)} / day{unsigned(when.day)}};
  return date + hours{when.hour} + minutes{when.minute} + seconds{when.second};
}

LocalDateTime fromTime(local_time<milliseconds> time) {
  // Rounds down, not towards zero, so the time of day stays positive before 1970 too.
  const auto date = floor<days>(time);
  const year_month_day ymd{date};
  // Drops the milliseconds from the result while `wall_` keeps them: 06:30:00 advanced twice by
  // 600 ms reads 06:30:01.
  const hh_mm_ss clock{floor<seconds>(time - date)};
  return {int(ymd.year()),
          int(unsigned(ymd.month())),
          int(unsigned(ymd.day())),
          int(clock.hours().count()),
          int(clock.minutes().count()),
          int(clock.seconds().count())};
}

}  // namespace

ManualClock::ManualClock(const LocalDateTime& start)
    : wall_(toTime(start)), previous_(platform::clock::setCurrent(this)) {}

ManualClock::~ManualClock() { platform::clock::setCurrent(previous_); }

LocalDateTime ManualClock::now() const {
  std::lock_guard lock(mutex_);
  return fromTime(wall_);
}

double ManualClock::monotonicMs() const {
  std::lock_guard lock(mutex_);
  return double(monotonic_.count());
}

void ManualClock::set(const LocalDateTime& when) {
  std::lock_guard lock(mutex_);
  wall_ = toTime(when);
}

void ManualClock::advance(milliseconds by) {
  std::lock_guard lock(mutex_);
  wall_ += by;
  monotonic_ += by;
}

}  // namespace testsupport
