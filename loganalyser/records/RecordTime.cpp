#include "loganalyser/records/RecordTime.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "loganalyser/records/BasicVal.h"

namespace logscope {

namespace {

constexpr double kTwoTo32 = 4294967296.0;

// The 32-bit pattern of a tick read as a number; ticks past 2^31 - 1 read
// back as negative numbers, as the logging clock wraps.
bool tickPattern(double value, uint32_t& out, std::string& error) {
  const double rounded = roundHalfEven(value);
  if (!(rounded < kTwoTo32) || rounded < -2147483648.0) {
    error = "tick out of range";
    return false;
  }
  out = rounded < 0 ? static_cast<uint32_t>(static_cast<int32_t>(rounded)) : static_cast<uint32_t>(rounded);
  return true;
}

bool secondsInRange(double value, std::string& error) {
  if (std::isfinite(value) && value >= -2147483648.0 && value <= 2147483647.0) return true;
  error = "time of day out of range";
  return false;
}

}  // namespace

bool LlegeixTemps(RegistreCR& r, int offset, std::string_view text, std::string& error) {
  double segons = 0;
  uint32_t tick = 0;
  const size_t guio = text.find('-');
  if (guio != std::string_view::npos) {
    const std::string_view rellotge = text.substr(0, guio);
    std::vector<std::string_view> camps;
    size_t inici = 0;
    for (;;) {
      const size_t dos = rellotge.find(':', inici);
      camps.push_back(rellotge.substr(inici, dos == std::string_view::npos ? std::string_view::npos : dos - inici));
      if (dos == std::string_view::npos) break;
      inici = dos + 1;
    }
    if (camps.size() < 3) {
      error = "clock without hours, minutes and seconds";
      return false;
    }
    segons = roundHalfEven(Val(camps[0]));
    segons = roundHalfEven(segons * 60 + Val(camps[1]));
    segons = roundHalfEven(segons * 60 + Val(camps[2]));
    std::string_view resta = text.substr(guio + 1);
    resta = resta.substr(0, resta.find('-'));
    if (!tickPattern(Val(resta), tick, error)) return false;
  } else {
    const double ms = Val(text);
    if (!tickPattern(ms, tick, error)) return false;
    segons = roundHalfEven(ms / 1000.0);
  }
  if (!secondsInRange(segons, error)) return false;
  EscriuLong(r, offset, static_cast<uint32_t>(static_cast<int32_t>(segons)));
  EscriuLong(r, offset + 4, tick);
  return true;
}

std::string FormataTemps(const RegistreCR& r) {
  const int64_t s = readSeconds(r);
  auto dues = [](int64_t v) {
    std::string t = std::to_string(v);
    return v < 10 ? "0" + t : t;
  };
  return dues(s / 3600) + ":" + dues((s / 60) % 60) + ":" + dues(s % 60) + "-" + std::to_string(LlegeixTick(r));
}

}  // namespace logscope
