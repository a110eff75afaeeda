/*
 * Picks the day's slot by date equality and turns a slot into a file name.
 */
#include "maintenance/core/CopySlots.h"

#include <cstdio>

namespace maintenance {

int16_t chooseSlot(int32_t slots, int16_t current, const std::string& lastDate, const std::string& today) {
  if (lastDate == today) return current;
  // With 7 slots, 7 becomes 8 and wraps to 1.
  const int32_t next = current + 1;
  return static_cast<int16_t>(next > slots ? 1 : next);
}

std::string slotArchiveName(int16_t slot) {
  char name[32];
  // Adding 10 before the second remainder keeps the digit non-negative: -3 gives 7.
  if (slot > 10)
    std::snprintf(name, sizeof name, "COPIA%03d.ZIP", static_cast<int>(slot));
  else
    std::snprintf(name, sizeof name, "COPIA00%d.ZIP", ((slot % 10) + 10) % 10);
  return name;
}

}  // namespace maintenance
