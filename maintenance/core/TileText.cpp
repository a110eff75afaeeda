/*
 * Cuts and measures the tile's text in UTF-8 characters rather than bytes: characterStarts gives
 * the offsets that splitCommandLine cuts at and whose count automaticText weighs words by.
 */
#include "maintenance/core/TileText.h"

#include <vector>

namespace maintenance {

namespace {

// Offsets of the UTF-8 characters of `text`, and its length at the end.
std::vector<size_t> characterStarts(const std::string& text) {
  // A byte of the form 10xxxxxx continues a character, so "ñu" (3 bytes) gives 0, 2, 3.
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

size_t characters(const std::string& text) { return characterStarts(text).size() - 1; }

}  // namespace

CodeAndDescription splitCommandLine(const std::string& text, const TileSettings& settings) {
  const std::vector<size_t> starts = characterStarts(text);
  const size_t count = starts.size() - 1;
  const size_t code = std::min(count, static_cast<size_t>(settings.codeLength));
  // The two cuts may overlap: with 4 and 30, a 32-character text gives its first 4 and last 30.
  const size_t description = std::min(count, static_cast<size_t>(settings.descriptionLength));
  return {text.substr(0, starts[code]), text.substr(starts[count - description])};
}

std::string automaticText(const std::string& description, int threshold) {
  std::vector<std::string> words{{}};
  for (char c : description) {
    if (c == ' ')
      words.emplace_back();
    else
      words.back() += c;
  }
  std::string text = words.front();
  for (size_t k = 1; k < words.size(); ++k) {
    // Only the two neighbours count, not the line so far: at threshold 8, three 3-letter words
    // share one line.
    const bool sameLine = characters(words[k - 1]) + characters(words[k]) < static_cast<size_t>(threshold);
    text += (sameLine ? " " : "\r\n") + words[k];
  }
  return text;
}

bool isUsableCode(const std::string& code) {
  return code.find_first_of("/\\") == std::string::npos && code.find("..") == std::string::npos;
}

}  // namespace maintenance
