/*
 * Turns a database value into date and time fields, and those fields into text. dateTimeOf sends
 * text through parseIso and other values that are not Null through fromDayCount; generalDate then
 * asks the host for the regional form of the parts it shows.
 */
#include "printtools/core/GeneralDate.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace printtools {

namespace errors = platform::errors;
using platform::errors::runTimeError;

namespace {

constexpr std::chrono::sys_days kDayZero = std::chrono::year{1899} / 12 / 30;

// Checks against the calendar: 29 February passes for 2028 and fails for 2026.
bool validDate(int y, int m, int d) {
  return std::chrono::year_month_day{std::chrono::year{y}, std::chrono::month(unsigned(m)),
                                     std::chrono::day(unsigned(d))}
      .ok();
}

// Whether `text` is exactly `format` (every field read, nothing left over).
template <typename... Fields>
bool scanWhole(const std::string& text, const char* format, Fields*... fields) {
  // sscanf does not count %n as a field, so `used` is what shows leftovers: "2026-12-15x" fills
  // three fields but stops at 10 of 11 characters.
  int used = -1;
  return std::sscanf(text.c_str(), format, fields..., &used) == int(sizeof...(Fields)) && size_t(used) == text.size();
}

bool parseIso(const std::string& text, DateTime& out) {
  // One set of fields per try, because a failed sscanf may already have written some of them.
  DateTime full, date, time;
  DateTime v;
  if (scanWhole(text, "%4d-%2d-%2d %2d:%2d:%2d%n", &full.year, &full.month, &full.day, &full.hour, &full.minute,
                &full.second))
    v = full;
  else if (scanWhole(text, "%4d-%2d-%2d%n", &date.year, &date.month, &date.day))
    v = date;
  else if (scanWhole(text, "%2d:%2d:%2d%n", &time.hour, &time.minute, &time.second))
    v = time;
  else
    return false;
  if (!validDate(v.year, v.month, v.day) || v.hour < 0 || v.hour > 23 || v.minute < 0 || v.minute > 59 ||
      v.second < 0 || v.second > 59)
    return false;
  out = v;
  return true;
}

bool fromDayCount(double days, DateTime& out) {
  if (!std::isfinite(days) || std::fabs(days) > 2958465) return false;  // beyond the year 9999
  const double whole = std::floor(days);
  // The engine counts the fraction away from day zero on both sides of it.
  long seconds = std::lround(std::fabs(days - std::trunc(days)) * 86400);
  // Whole days are cut toward zero: -1.25 is day -1 with 21600 seconds, so 29 December 1899 at
  // 06:00.
  long dayNumber = long(days < 0 ? std::ceil(days) : whole);
  // Rounding can fill the day: 1.999999 gives 86400 seconds and becomes midnight of day 2.
  if (seconds == 86400) {
    seconds = 0;
    dayNumber += days < 0 ? -1 : 1;
  }
  const std::chrono::year_month_day date{kDayZero + std::chrono::days(dayNumber)};
  out.year = int(date.year());
  out.month = int(unsigned(date.month()));
  out.day = int(unsigned(date.day()));
  out.hour = int(seconds / 3600);
  out.minute = int(seconds / 60 % 60);
  out.second = int(seconds % 60);
  return true;
}

}  // namespace

bool dateTimeOf(const platform::jet::Value& value, DateTime& out, RunTimeError& error) {
  if (value.isNull()) {
    error = runTimeError(errors::kInvalidUseOfNull);
    return false;
  }
  bool ok = false;
  if (value.isText()) {
    ok = parseIso(std::get<std::string>(value.data()), out);
  } else {
    double days = 0;
    ok = value.toDouble(days, error) && fromDayCount(days, out);
  }
  if (!ok) error = runTimeError(errors::kTypeMismatch);
  return ok;
}

std::string generalDate(const DateTime& v, ToolHost& regional) {
  const bool noTime = v.hour == 0 && v.minute == 0 && v.second == 0;
  const bool noDate = v.year == 1899 && v.month == 12 && v.day == 30;
  // Tested first, so midnight on day zero prints as a time.
  if (noDate) return regional.timeOfDay(v.hour, v.minute, v.second);
  const std::string date = regional.shortDate(v.year, v.month, v.day);
  return noTime ? date : date + " " + regional.timeOfDay(v.hour, v.minute, v.second);
}

}  // namespace printtools
