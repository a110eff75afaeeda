/*
 * Reads whole files into memory and gives them out as lines or as a single number. The public
 * readers share `readBytes`, which sets the error for a file that cannot be read. Contents stay in
 * the bytes of the file, with no conversion of the text.
 */
#include "printtools/core/TextFile.h"

#include "platform/winpath/WholeFile.h"
#include "platform/winpath/WinPath.h"
#include "printtools/core/ValueRules.h"

namespace printtools {

namespace errors = platform::errors;
using platform::errors::runTimeError;

namespace {

// Existence is tested first so that a missing file and one that is there but unreadable give
// different errors.
bool readBytes(const std::filesystem::path& file, std::string& bytes, RunTimeError& error) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    error = runTimeError(errors::kFileNotFound);
    return false;
  }
  std::string reason;
  if (!platform::winpath::readWholeFile(file, bytes, reason)) {
    error = runTimeError(errors::kPathFileAccess);
    error.description += " (" + reason + ")";
    return false;
  }
  return true;
}

}  // namespace

bool readLines(const std::filesystem::path& file, std::vector<std::string>& lines, RunTimeError& error) {
  std::string bytes;
  if (!readBytes(file, bytes, error)) return false;
  lines.clear();
  size_t start = 0;
  // Only CR ends a line, and an LF right after it is swallowed; a lone LF stays in the text. "A",
  // CR LF, CR LF, "B" gives "A", "" and "B", while a CR at the very end adds no empty line.
  while (start < bytes.size()) {
    const size_t cr = bytes.find('\r', start);
    if (cr == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, cr - start));
    start = cr + 1;
    if (start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return true;
}

bool readSomeLines(const std::filesystem::path& file, std::vector<std::string>& lines, RunTimeError& error) {
  if (!readLines(file, lines, error)) return false;
  if (lines.empty()) {
    error = runTimeError(errors::kInputPastEnd);
    return false;
  }
  return true;
}

bool readFirstNumber(const std::filesystem::path& file, int& value, RunTimeError& error) {
  std::string bytes;
  if (!readBytes(file, bytes, error)) return false;
  const size_t begin = bytes.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) {
    error = runTimeError(errors::kInputPastEnd);
    return false;
  }
  // A comma ends the number as a blank does, so "  12,5" passes "12" to `wholeNumber`.
  const size_t end = bytes.find_first_of(" \t,\r\n", begin);
  return wholeNumber(bytes.substr(begin, end == std::string::npos ? std::string::npos : end - begin), value, error);
}

bool findFile(const std::filesystem::path& folder, std::string_view name, std::filesystem::path& file) {
  const std::filesystem::path candidate = platform::winpath::inFolder(folder, name);
  std::error_code ec;
  // A folder of that name counts as not found, and so does a failed query, since the `ec` overload
  // does not throw. `file` is set only on success.
  if (!std::filesystem::is_regular_file(candidate, ec)) return false;
  file = candidate;
  return true;
}

}  // namespace printtools
