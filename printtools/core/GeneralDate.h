#pragma once
// A date-time column value and its general date form. The databases keep
// date-times as ISO text ("2026-12-15 13:05:00", "2026-12-15", "13:05:00");
// a number is a day count from 30 December 1899 with the time of day as its
// fraction, as the engine keeps dates.
#include <string>

#include "platform/jet/Value.h"
#include "printtools/core/Tool.h"

namespace printtools {

struct DateTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0;
};

// Null is error 94; a value that is no date, 13.
bool dateTimeOf(const platform::jet::Value& value, DateTime& out, RunTimeError& error);

// The short date alone when the time of day is 0, the time alone when the
// date is 30 December 1899, else the short date, a blank and the time.
std::string generalDate(const DateTime& value, ToolHost& regional);

}  // namespace printtools
