#pragma once
// The text side of the button picture editor: the fixed-position command
// line, automatic creation's short lines, and the code that names the file.
#include <string>

#include "maintenance/core/TileSettings.h"

namespace maintenance {

struct CodeAndDescription {
  std::string code;
  std::string description;
};

// The code is the first characters of the whole argument text and the
// description its last ones, cut at fixed positions (characters, not bytes);
// a text shorter than a count goes whole into that field.
CodeAndDescription splitCommandLine(const std::string& text, const TileSettings& settings);

// The description cut into words at every blank (so leading, trailing and
// repeated blanks give empty words), joined again: a blank between two
// neighbours shorter together than the threshold, CR LF otherwise.
std::string automaticText(const std::string& description, int threshold);

// A code can name a picture file: no path separators, no "..".
bool isUsableCode(const std::string& code);

}  // namespace maintenance
