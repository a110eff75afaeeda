#pragma once
// The hand-over file SALON.DSG that the point-of-sale program writes before
// it starts the designer, and the room number it carries. Its first record
// holds two free-format fields: the room number and the room name.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/errors/RunTimeError.h"

namespace roomplan {

using platform::errors::RunTimeError;

inline constexpr const char* kHandOverFile = "SALON.DSG";

struct HandOver {
  std::string roomField;  // field 1 as written
  std::string roomName;   // field 2
};

// Reads two fields the way Input # does: blanks before a field are skipped; a
// field in double quotes is taken without them (so it may hold commas);
// otherwise it ends at a comma or at the end of the line. Fewer than two
// fields is error 62.
bool parseHandOver(std::string_view text, HandOver& out, RunTimeError& error);
// The file in Windows-1252; a missing file is error 53.
bool readHandOver(const std::filesystem::path& file, HandOver& out, RunTimeError& error);

inline constexpr int kLastRoom = 99;

// The room of field 1: only a whole number from 0 to 99 names a room. The
// two-character form would turn 123 into room 23 and a word into room 0, so
// such fields name no room at all.
std::optional<int> roomFromField(std::string_view field);

// The message shown when field 1 names no room. It quotes the field's
// first kQuotedCharacters characters only: a box cannot show more, and a
// huge field would make a huge box.
inline constexpr std::size_t kQuotedCharacters = 40;
std::string invalidRoomMessage(std::string_view field);

// The two-character room number of NUMSALON: 5 gives "05".
std::string roomText(int room);
// The room that a NUMSALON text names: "05" gives 5.
std::optional<int> roomFromText(std::string_view text);

}  // namespace roomplan
