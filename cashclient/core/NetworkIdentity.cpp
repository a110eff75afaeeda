/*
 * Turns a local date and time into a 32-bit number: whole seconds since 30 December 1899, halved.
 * localNow supplies the current time in the same LocalDateTime form.
 */
#include "cashclient/core/NetworkIdentity.h"

#include <chrono>
#include <ctime>

namespace tw {

std::int32_t identityNumber(const LocalDateTime& when) {
  using namespace std::chrono;
  const sys_days date =
      year{when.year} / month{static_cast<unsigned>(when.month)} / day{static_cast<unsigned>(when.day)};
  const sys_days origin = year{1899} / December / day{30};
  const std::int64_t seconds =
      std::int64_t((date - origin).count()) * 86400 + when.hour * 3600 + when.minute * 60 + when.second;
  // seconds / 2, an odd count of seconds being a half that goes to the even neighbour.
  std::int64_t steps = seconds / 2;
  // 3 seconds give 1, which is odd, so 2; 5 seconds give 2, which stays.
  if (seconds % 2 != 0 && steps % 2 != 0) ++steps;
  // Only the low 32 bits are kept, so a count just above 2147483647 comes out negative.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(steps)));
}

LocalDateTime localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace tw
