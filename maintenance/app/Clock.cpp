/*
 * Formats the platform clock's time as zero-padded text, so that two dates or two times compare as
 * strings in time order.
 */
#include "maintenance/app/Clock.h"

#include <cstdio>

#include "platform/clock/Clock.h"

namespace maintenance {

std::string currentDate() {
  const auto now = platform::clock::now();
  char text[16];
  // Year 2026, month 3, day 5 gives "2026-03-05".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.year, now.month, now.day);
  return text;
}

std::string currentTime() {
  const auto now = platform::clock::now();
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour, now.minute, now.second);
  return text;
}

}  // namespace maintenance
