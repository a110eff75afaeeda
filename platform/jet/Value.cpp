/*
 * Turns a database value into what a typed variable can hold, or fills in a run-time error and
 * returns false. Both whole-number conversions go through one routine that refuses Null, rounds
 * and checks the range. That routine, the real-number conversion and the numeric test all read
 * numbers through the same helper. Whole and real results reach the caller's variable only on
 * success.
 */
#include "platform/jet/Value.h"

#include <cstdio>
#include <optional>

#include "platform/basic/Conversions.h"
#include "platform/basic/Trimmed.h"

namespace platform::jet {

namespace basic = platform::basic;
namespace errors = platform::errors;
using platform::errors::runTimeError;

namespace {

constexpr std::string_view kBlanks = " \t";

// Null and text that is not a number both come back empty, so a caller that must tell error 94
// from error 13 checks for Null first.
std::optional<double> asNumber(const std::variant<std::monostate, int64_t, double, std::string>& v) {
  if (auto i = std::get_if<int64_t>(&v)) return double(*i);
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto s = std::get_if<std::string>(&v)) return basic::numericValue(*s, kBlanks);
  return std::nullopt;
}

// Checks the length itself, so a text that is too short gives false. The cast keeps isdigit
// defined for the bytes of accented UTF-8 letters.
bool parseTwoDigits(std::string_view s, size_t at, int& out) {
  if (at + 2 > s.size() || !isdigit((unsigned char)s[at]) || !isdigit((unsigned char)s[at + 1])) return false;
  out = (s[at] - '0') * 10 + (s[at + 1] - '0');
  return true;
}

}  // namespace

bool Value::isNumeric() const { return asNumber(v_).has_value(); }

bool Value::toWhole(int64_t low, int64_t high, int64_t& out, RunTimeError& error) const {
  if (isNull()) {
    error = runTimeError(errors::kInvalidUseOfNull);
    return false;
  }
  // A whole number is not taken through double, which cannot hold every integer above 2^53; its
  // range is checked at the end.
  if (auto i = std::get_if<int64_t>(&v_)) {
    out = *i;
  } else {
    const auto number = asNumber(v_);
    if (!number) {
      error = runTimeError(errors::kTypeMismatch);
      return false;
    }
    const auto whole = basic::roundedWithin(*number, low, high);
    if (!whole) {
      error = runTimeError(errors::kOverflow);
      return false;
    }
    out = *whole;
  }
  if (out < low || out > high) {
    error = runTimeError(errors::kOverflow);
    return false;
  }
  return true;
}

bool Value::toInt16(int16_t& out, RunTimeError& error) const {
  int64_t whole = 0;
  if (!toWhole(INT16_MIN, INT16_MAX, whole, error)) return false;
  out = int16_t(whole);
  return true;
}

bool Value::toInt32(int32_t& out, RunTimeError& error) const {
  int64_t whole = 0;
  if (!toWhole(INT32_MIN, INT32_MAX, whole, error)) return false;
  out = int32_t(whole);
  return true;
}

bool Value::toDouble(double& out, RunTimeError& error) const {
  if (isNull()) {
    error = runTimeError(errors::kInvalidUseOfNull);
    return false;
  }
  const auto number = asNumber(v_);
  if (!number) {
    error = runTimeError(errors::kTypeMismatch);
    return false;
  }
  out = *number;
  return true;
}

bool Value::toText(std::string& out, RunTimeError& error) const {
  if (isNull()) {
    error = runTimeError(errors::kInvalidUseOfNull);
    return false;
  }
  out = textOr("");
  return true;
}

std::string Value::textOr(std::string_view ifNull) const {
  if (auto s = std::get_if<std::string>(&v_)) return *s;
  if (auto i = std::get_if<int64_t>(&v_)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&v_)) {
    char buffer[32];
    // Fifteen significant digits drop binary noise: 0.1 + 0.2 gives "0.3", and 3.0 gives "3".
    std::snprintf(buffer, sizeof buffer, "%.15g", *d);
    return buffer;
  }
  return std::string(ifNull);
}

// The outputs may be partly written when this returns false.
bool Value::toTimeOfDay(int& hour, int& minute, int& second, RunTimeError& error) const {
  if (isNull()) {
    error = runTimeError(errors::kInvalidUseOfNull);
    return false;
  }
  const auto* text = std::get_if<std::string>(&v_);
  if (!text) {
    error = runTimeError(errors::kTypeMismatch);
    return false;
  }
  std::string_view s = basic::trimmed(*text, kBlanks);
  // "YYYY-MM-DD" first, then an optional time after a blank or a 'T'.
  if (s.size() >= 10 && s[4] == '-' && s[7] == '-') {
    // "2026-12-15 06:30:00" loses its date here and the separator below, leaving "06:30:00".
    s.remove_prefix(10);
    if (s.empty()) {
      hour = minute = second = 0;
      return true;
    }
    if (s.front() != ' ' && s.front() != 'T') {
      error = runTimeError(errors::kTypeMismatch);
      return false;
    }
    s.remove_prefix(1);
  }
  second = 0;
  const bool ok = parseTwoDigits(s, 0, hour) && s.size() >= 5 && s[2] == ':' && parseTwoDigits(s, 3, minute) &&
                  (s.size() == 5 || (s.size() >= 8 && s[5] == ':' && parseTwoDigits(s, 6, second)));
  // Two digits reach up to 99, so the ranges need their own check: "24:00" is refused.
  if (!ok || hour > 23 || minute > 59 || second > 59) {
    error = runTimeError(errors::kTypeMismatch);
    return false;
  }
  return true;
}

}  // namespace platform::jet
