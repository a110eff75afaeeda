#pragma once
// The small text files that the point-of-sale program leaves in the program
// folder for the printing tools: Windows-1252 lines, each ended by CR LF or
// by a lone CR (a lone LF is a character of its line); a last line without
// an end is still a line. Lines are handed out as the file's bytes.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/errors/RunTimeError.h"

namespace printtools {

using platform::errors::RunTimeError;

// Every line of the file; a file that is not there is error 53.
bool readLines(const std::filesystem::path& file, std::vector<std::string>& lines, RunTimeError& error);

// The lines of a file that must hold at least one (a ticket, an invoice, a
// list, a port override): an empty one is error 62.
bool readSomeLines(const std::filesystem::path& file, std::vector<std::string>& lines, RunTimeError& error);

// The first field of a file, read as a whole number (a margin or a spacing):
// blanks and line ends before it skipped, ended by a blank, a comma or a line
// end. A file with no field is error 62; a field that is no number, 13.
bool readFirstNumber(const std::filesystem::path& file, int& value, RunTimeError& error);

// The file in the program folder whose name matches without regard to case,
// when there is one (a file, not a folder).
bool findFile(const std::filesystem::path& folder, std::string_view name, std::filesystem::path& file);

}  // namespace printtools
