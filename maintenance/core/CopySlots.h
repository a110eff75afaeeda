#pragma once
// The ring of nightly copies: which slot today's copy goes to, and the name
// of a slot's archive.
#include <cstdint>
#include <string>

namespace maintenance {

// A new day (earlier or later than the last copy) moves to the next slot,
// back to 1 past the number of slots; the same day keeps the slot.
int16_t chooseSlot(int32_t slots, int16_t current, const std::string& lastDate, const std::string& today);

// "COPIA00" and the slot's last digit, ".ZIP" (slot 10 is COPIA000.ZIP);
// a slot above 10 is named by its number ("COPIA011.ZIP"), so that it does
// not overwrite the copy of slot 1.
std::string slotArchiveName(int16_t slot);

}  // namespace maintenance
