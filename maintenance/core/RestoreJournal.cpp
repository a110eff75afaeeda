#include "maintenance/core/RestoreJournal.h"

#include <charconv>
#include <sstream>

namespace fs = std::filesystem;

namespace maintenance {

namespace {

// One line per file: "file <size> <restored> <target>", then one per file
// that goes aside for it: "aside <from> <to>". The last line is "end", so
// that a journal cut short is never taken for a whole one.
constexpr std::string_view kPlacing = "placing";
constexpr std::string_view kUndoing = "undoing";

// A name with its blanks, line ends, other control bytes and '%' as %XX,
// so that any name is one word of a line.
std::string encodeName(const fs::path& path, const fs::path& base) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string word;
  for (const unsigned char c : path.lexically_relative(base).string()) {
    if (c <= ' ' || c == '%' || c == 0x7F) {
      word += '%';
      word += kHex[c >> 4];
      word += kHex[c & 0xF];
    } else {
      word += static_cast<char>(c);
    }
  }
  return word;
}

std::optional<fs::path> decodeName(std::string_view word, const fs::path& base) {
  std::string name;
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] != '%') {
      name += word[i];
      continue;
    }
    unsigned value = 0;
    const char* digits = word.data() + i + 1;
    if (i + 2 >= word.size() || std::from_chars(digits, digits + 2, value, 16).ptr != digits + 2) return std::nullopt;
    name += static_cast<char>(value);
    i += 2;
  }
  const fs::path relative(name);
  // Every name stays below the folder it was written against.
  if (name.empty() || relative.is_absolute() || *relative.lexically_normal().begin() == "..") return std::nullopt;
  return base / relative;
}

}  // namespace

fs::path restoreJournalFor(const fs::path& programFolder) {
  return programFolder.parent_path() / ("." + programFolder.filename().string() + ".restore-journal");
}

std::string encodeJournal(const RestoreJournal& journal, const fs::path& base) {
  std::string text(journal.state == RestoreJournal::State::Placing ? kPlacing : kUndoing);
  text += '\n';
  for (const auto& entry : journal.entries) {
    text += "file " + std::to_string(entry.size) + " " + encodeName(entry.restored, base) + " " +
            encodeName(entry.target, base) + "\n";
    for (const auto& aside : entry.asides)
      text += "aside " + encodeName(aside.from, base) + " " + encodeName(aside.to, base) + "\n";
  }
  return text + "end\n";
}

std::optional<RestoreJournal> decodeJournal(std::string_view text, const fs::path& base) {
  std::istringstream lines{std::string(text)};
  std::string line;
  RestoreJournal journal;
  if (!std::getline(lines, line) || (line != kPlacing && line != kUndoing)) return std::nullopt;
  journal.state = line == kPlacing ? RestoreJournal::State::Placing : RestoreJournal::State::Undoing;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string kind, first, second;
    words >> kind;
    if (kind == "end") return lines.peek() == std::char_traits<char>::eof() ? std::optional(journal) : std::nullopt;
    RestoreJournal::Entry entry;
    if (kind == "file" && (words >> entry.size >> first >> second)) {
      const auto restored = decodeName(first, base);
      const auto target = decodeName(second, base);
      if (!restored || !target) return std::nullopt;
      entry.restored = *restored;
      entry.target = *target;
      journal.entries.push_back(std::move(entry));
    } else if (kind == "aside" && !journal.entries.empty() && (words >> first >> second)) {
      const auto from = decodeName(first, base);
      const auto to = decodeName(second, base);
      if (!from || !to) return std::nullopt;
      journal.entries.back().asides.push_back({*from, *to});
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace maintenance
