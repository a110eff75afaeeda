#include "wire/NetworkIdentity.h"

#include <chrono>

namespace wire {

std::int32_t identityNumber(const LocalDateTime& when) {
  using namespace std::chrono;
  const sys_days date =
      year{when.year} / month{static_cast<unsigned>(when.month)} / day{static_cast<unsigned>(when.day)};
  const sys_days origin = year{1899} / December / day{30};
  const std::int64_t seconds =
      std::int64_t((date - origin).count()) * 86400 + when.hour * 3600 + when.minute * 60 + when.second;
  // seconds / 2, an odd count of seconds being a half that goes to the even neighbour.
  std::int64_t steps = seconds / 2;
  if (seconds % 2 != 0 && steps % 2 != 0) ++steps;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(steps)));
}

}  // namespace wire
