/*
 * Converts between the time text of a log and the two 32-bit time fields of a record. Parsing
 * works out both values and checks their ranges before the first write, which is what keeps a
 * refused text from touching the record.
 */
#include "loganalyser/records/RecordTime.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "loganalyser/records/BasicVal.h"
#include "platform/basic/Conversions.h"

namespace logscope {

namespace {

// The 32-bit pattern of a tick read as a number; ticks past 2^31 - 1 read
// back as negative numbers, as the logging clock wraps.
bool tickPattern(double value, uint32_t& out, std::string& error) {
  const auto whole = platform::basic::roundedWithin(value, INT32_MIN, UINT32_MAX);
  if (!whole) {
    error = "tick out of range";
    return false;
  }
  // The cast works modulo 2^32, so -1 and 4294967295 give the same pattern, 0xFFFFFFFF.
  out = static_cast<uint32_t>(*whole);
  return true;
}

bool secondsInRange(double value, std::string& error) {
  if (std::isfinite(value) && value >= -2147483648.0 && value <= 2147483647.0) return true;
  error = "time of day out of range";
  return false;
}

}  // namespace

bool LlegeixTemps(RegistreCR& r, int offset, std::string_view text, std::string& error) {
  double seconds = 0;
  uint32_t tick = 0;
  const size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    const std::string_view clock = text.substr(0, dash);
    std::vector<std::string_view> fields;
    size_t begin = 0;
    for (;;) {
      const size_t dos = clock.find(':', begin);
      fields.push_back(clock.substr(begin, dos == std::string_view::npos ? std::string_view::npos : dos - begin));
      if (dos == std::string_view::npos) break;
      begin = dos + 1;
    }
    if (fields.size() < 3) {
      error = "clock without hours, minutes and seconds";
      return false;
    }
    // Built from left to right, rounding at each step: "01:02:03" gives 1, then 62, then 3723.
    // Fields after the third are ignored.
    seconds = roundHalfEven(Val(fields[0]));
    seconds = roundHalfEven(seconds * 60 + Val(fields[1]));
    seconds = roundHalfEven(seconds * 60 + Val(fields[2]));
    std::string_view rest = text.substr(dash + 1);
    // Keeps the piece up to the next dash; with no further dash, find gives npos and substr keeps
    // it all.
    rest = rest.substr(0, rest.find('-'));
    if (!tickPattern(Val(rest), tick, error)) return false;
  } else {
    const double ms = Val(text);
    if (!tickPattern(ms, tick, error)) return false;
    // Without a clock part the seconds come from the tick itself: 3000 gives 3.
    seconds = roundHalfEven(ms / 1000.0);
  }
  if (!secondsInRange(seconds, error)) return false;
  EscriuLong(r, offset, static_cast<uint32_t>(static_cast<int32_t>(seconds)));
  EscriuLong(r, offset + 4, tick);
  return true;
}

std::string FormataTemps(const RegistreCR& r) {
  // 3723 seconds give "01:02:03" and 90000 give "25:00:00".
  const int64_t s = readSeconds(r);
  auto two = [](int64_t v) {
    std::string t = std::to_string(v);
    return v < 10 ? "0" + t : t;
  };
  return two(s / 3600) + ":" + two((s / 60) % 60) + ":" + two(s % 60) + "-" + std::to_string(LlegeixTick(r));
}

}  // namespace logscope
