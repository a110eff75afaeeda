/*
 * Stores one drive text in the program folder and reads it back through a small field parser. A
 * failed read counts as nothing remembered, whereas a failed write is explained to the caller in
 * words.
 */
#include "maintenance/core/DriveMemory.h"

#include "maintenance/core/WriteRefusal.h"
#include "platform/errors/RunTimeError.h"
#include "platform/winpath/WholeFile.h"
#include "platform/winpath/WinPath.h"

namespace maintenance {

std::string firstField(const std::string& text) {
  size_t at = text.find_first_not_of(" \t");
  if (at == std::string::npos) return {};
  // A text without a line end stops at its own length; an empty first line ends where it starts,
  // so later lines are not read.
  const size_t lineEnd = std::min(text.find_first_of("\r\n", at), text.size());
  if (text[at] == '"') {
    const size_t close = text.find('"', at + 1);
    // An unclosed quote leaves close at npos, so the field runs to the line's end.
    return text.substr(at + 1, std::min(close, lineEnd) - at - 1);
  }
  const size_t end = std::min(text.find(',', at), lineEnd);
  std::string field = text.substr(at, end - at);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.pop_back();
  return field;
}

std::string readDrive(const std::filesystem::path& programFolder) {
  std::string bytes, error;
  if (!platform::winpath::readWholeFile(platform::winpath::inFolder(programFolder, kDriveMemoryFile), bytes, error))
    return {};
  return firstField(bytes);
}

bool writeDrive(const std::filesystem::path& programFolder, const std::string& drive, std::string& error) {
  const std::filesystem::path file = platform::winpath::inFolder(programFolder, kDriveMemoryFile);
  std::string unused;
  if (platform::winpath::replaceFile(file, drive + "\r\n", unused)) return true;
  // The reason is looked for only after the write failed; when none is found, the message falls
  // back on the general path and file access error.
  const std::string why = writeRefusal(file);
  error =
      "No se puede guardar la unidad en '" + file.string() + "'" +
      (why.empty() ? " (" + platform::errors::describe(platform::errors::kPathFileAccess) + ")" : ", porque " + why);
  return false;
}

}  // namespace maintenance
