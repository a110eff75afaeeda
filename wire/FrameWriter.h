#pragma once
// Writing frames: "$" + code + ("|" + field)* + "#", in Windows-1252. The
// fields come in as UTF-8 text already in their wire form (see FieldValues.h
// for numbers and Booleans). There is no escape mechanism, so a field that
// holds "|" or "#" would break the frame: such a frame is refused.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

// True when the text holds "|" or "#" ("$" is allowed).
bool holdsReservedCharacter(std::string_view text);

// The frame's bytes; nothing when a field holds a reserved character.
std::optional<std::string> encodeFrame(int code, const std::vector<std::string>& fields = {});

// The two reply forms of a command: "$<code>|1[|<result>...]#" and
// "$<code>|0|<error number>|<error text>#".
std::optional<std::string> successReply(int code, const std::vector<std::string>& results = {});
std::optional<std::string> failureReply(int code, int errorNumber, const std::string& errorText);

}  // namespace wire
