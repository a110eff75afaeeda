/*
 * Reads the room number and name that start the designer, and converts between a room's number and
 * its two-character text. The file's bytes become UTF-8 before they are split into two fields, and
 * the number field is checked separately, so a file can parse well and still name no room. That
 * refusal has its own message, which quotes the field in shortened form.
 */
#include "roomplan/core/HandOver.h"

#include "platform/basic/Trimmed.h"
#include "platform/codepage/Cp1252.h"
#include "platform/winpath/WholeFile.h"

namespace roomplan {

namespace errors = platform::errors;
using platform::errors::runTimeError;

// Splits the text into two fields and writes the result only when both were found, so a failure
// leaves it unchanged. For example, 5,"Bar, patio" gives the fields 5 and Bar, patio.
bool parseHandOver(std::string_view text, HandOver& out, RunTimeError& error) {
  std::string fields[2];
  size_t at = 0;
  for (int f = 0; f < 2; ++f) {
    // Blanks and line ends between fields are skipped; a record may spread
    // its fields over lines.
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) ++at;
    // Only the end of the text counts as a missing field. In ",Bar" the first field is empty but
    // present, while "5," runs out and fails.
    if (at >= text.size()) {
      error = runTimeError(errors::kInputPastEnd);
      return false;
    }
    std::string& field = fields[f];
    if (text[at] == '"') {
      // Without a closing quote the field takes the rest of the text, line ends included.
      const size_t close = text.find('"', at + 1);
      field =
          std::string(text.substr(at + 1, close == std::string_view::npos ? std::string_view::npos : close - at - 1));
      at = close == std::string_view::npos ? text.size() : close + 1;
      // What follows the closing quote up to the separator belongs to no field.
      while (at < text.size() && text[at] != ',' && text[at] != '\r' && text[at] != '\n') ++at;
    } else {
      const size_t end = text.find_first_of(",\r\n", at);
      field = std::string(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
      at = end == std::string_view::npos ? text.size() : end;
      while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.pop_back();
    }
    // Just one comma is consumed, so a second one right after it would mark an empty field. A line
    // end is left for the blank skipping of the next round.
    if (at < text.size() && text[at] == ',') ++at;
  }
  out.roomField = std::move(fields[0]);
  out.roomName = std::move(fields[1]);
  return true;
}

bool readHandOver(const std::filesystem::path& file, HandOver& out, RunTimeError& error) {
  std::string bytes, reason;
  std::error_code ec;
  // The error_code form does not throw; a folder of that name or a path that cannot be examined is
  // also reported as not found.
  if (!std::filesystem::is_regular_file(file, ec)) {
    error = runTimeError(errors::kFileNotFound);
    return false;
  }
  if (!platform::winpath::readWholeFile(file, bytes, reason)) {
    error = {errors::kPathFileAccess, platform::errors::describe(errors::kPathFileAccess) + " (" + reason + ")"};
    return false;
  }
  return parseHandOver(platform::cp1252::toUtf8(bytes), out, error);
}

std::optional<int> roomFromField(std::string_view field) {
  field = platform::basic::trimmed(field, " \t");
  if (field.empty()) return std::nullopt;
  int room = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    room = room * 10 + (c - '0');
    // Testing after each digit stops a long field early, so the number cannot pass 999 and
    // overflow. Leading zeros are harmless: "007" gives 7.
    if (room > kLastRoom) return std::nullopt;
  }
  return room;
}

namespace {

// The first `characters` characters of UTF-8 text, "…" after them when the
// text goes on.
std::string quotedStart(std::string_view text, std::size_t characters) {
  std::size_t end = 0;
  for (std::size_t seen = 0; end < text.size(); ++end) {
    // UTF-8 continuation bytes have the form 10xxxxxx; any other byte starts a character. Cutting
    // only at a start keeps an accented letter whole.
    const bool startsCharacter = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
    // The cut comes at the start of the character after the limit, so a text of exactly 40
    // characters is returned without the ellipsis.
    if (startsCharacter && seen++ == characters) return std::string(text.substr(0, end)) + "…";
  }
  return std::string(text);
}

}  // namespace

std::string invalidRoomMessage(std::string_view field) {
  return "El número de salón de " + std::string(kHandOverFile) + " ha de ser un número entre 0 y " +
         std::to_string(kLastRoom) + ", no " + quotedStart(field, kQuotedCharacters);
}

std::string roomText(int room) {
  // The last two digits are kept: 5 becomes "005" and then "05", 42 becomes "0042" and then "42".
  // The sign is dropped, and 123 would give "23".
  const std::string digits = "00" + std::to_string(room < 0 ? -room : room);
  return digits.substr(digits.size() - 2);
}

std::optional<int> roomFromText(std::string_view text) { return roomFromField(text); }

}  // namespace roomplan
