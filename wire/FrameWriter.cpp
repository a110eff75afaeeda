/*
 * Builds frames as UTF-8 text and converts the whole to Windows-1252 at the end. Both reply forms
 * go through encodeFrame, so its check covers results and error texts too.
 */
#include "wire/FrameWriter.h"

#include "platform/codepage/Cp1252.h"
#include "wire/Codes.h"
#include "wire/FieldValues.h"

namespace wire {

bool holdsReservedCharacter(std::string_view text) { return text.find_first_of("|#") != std::string_view::npos; }

std::optional<std::string> encodeFrame(int code, const std::vector<std::string>& fields) {
  std::string text = "$" + number(code);
  for (const auto& field : fields) {
    if (holdsReservedCharacter(field)) return std::nullopt;
    text += '|';
    text += field;
  }
  text += '#';
  return platform::cp1252::fromUtf8(text);
}

std::optional<std::string> successReply(int code, const std::vector<std::string>& results) {
  std::vector<std::string> fields{kSuccess};
  fields.insert(fields.end(), results.begin(), results.end());
  return encodeFrame(code, fields);
}

// An error text holding "|" or "#" gives no reply at all, so callers must test the result.
std::optional<std::string> failureReply(int code, int errorNumber, const std::string& errorText) {
  return encodeFrame(code, {kFailure, number(errorNumber), errorText});
}

}  // namespace wire
