/*
 * Each call reads the whole file into a Document of UTF-8 lines and keeps nothing for the next
 * call. load picks the encoding from the file's first bytes, locate runs parse over the lines to
 * find the section and key, and the getters return the value found or the default. writeString
 * changes or inserts lines in the same Document, then encode turns it back into the form it came
 * in and the file is replaced whole.
 */
#include "platform/profile/Profile.h"

#include <optional>
#include <vector>

#include "platform/basic/Trimmed.h"
#include "platform/codepage/Cp1252.h"
#include "platform/codepage/Utf8.h"
#include "platform/debugout/DebugOut.h"
#include "platform/winpath/WholeFile.h"
#include "platform/winpath/WinPath.h"

namespace fs = std::filesystem;

namespace platform::profile {
namespace {

enum class Encoding { Cp1252, Utf8, Utf16 };

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16Mark = "\xFF\xFE";

struct Document {
  // Stands for a file without a mark and for a missing one, so a new file is written in
  // Windows-1252.
  Encoding encoding = Encoding::Cp1252;
  std::vector<std::string> lines;  // UTF-8, each with its own line end
};

std::string fromUtf16(std::string_view bytes) {
  std::string out;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
      const char32_t low = static_cast<unsigned char>(bytes[i + 2]) | static_cast<unsigned char>(bytes[i + 3]) << 8;
      if (low >= 0xDC00 && low < 0xE000) {
        // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    // Half a surrogate pair on its own is no character and has no UTF-8 form, so U+FFFD takes its
    // place.
    utf8::append(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
  }
  return out;
}

std::string toUtf16(std::string_view text) {
  std::string out;
  const auto unit = [&](char32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (size_t pos = 0; pos < text.size();) {
    char32_t cp = utf8::decode(text, pos);
    if (cp == utf8::kInvalid) cp = 0xFFFD;
    if (cp >= 0x10000) {
      // The reverse of fromUtf16: 0x1F600 less 0x10000 is 0xF600, whose upper bits give D83D and
      // lower ten DE00.
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

// The file itself, or the entry of its folder whose name matches without case.
fs::path existing(const fs::path& file) {
  std::error_code ec;
  if (fs::exists(file, ec) || file.filename().empty()) return file;
  return winpath::inFolder(file.parent_path(), file.filename().string());
}

// False with the reason when the file exists but cannot be read; a missing
// file is empty.
bool load(const fs::path& file, Document& doc, std::string& error) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return true;
  std::string bytes;
  if (!winpath::readWholeFile(file, bytes, error)) return false;
  std::string text;
  if (bytes.rfind(kUtf16Mark, 0) == 0) {
    doc.encoding = Encoding::Utf16;
    text = fromUtf16(std::string_view(bytes).substr(kUtf16Mark.size()));
  } else if (bytes.rfind(kUtf8Mark, 0) == 0) {
    doc.encoding = Encoding::Utf8;
    text = bytes.substr(kUtf8Mark.size());
  } else {
    text = cp1252::toUtf8(bytes);
  }
  // "a=1\nb" becomes "a=1\n" and "b". No line is ever empty, and joined together they give the
  // text back, which is how encode leaves untouched lines as they were.
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    doc.lines.push_back(text.substr(start, next - start));
    start = next;
  }
  return true;
}

std::string encode(const Document& doc) {
  std::string text;
  for (const auto& line : doc.lines) text += line;
  switch (doc.encoding) {
    case Encoding::Utf16:
      return std::string(kUtf16Mark) + toUtf16(text);
    case Encoding::Utf8:
      return std::string(kUtf8Mark) + text;
    case Encoding::Cp1252:
      break;
  }
  return cp1252::fromUtf8(text);
}

constexpr std::string_view kBlanks = " \t";

std::string_view trimmed(std::string_view text) { return platform::basic::trimmed(text, kBlanks); }

struct Line {
  enum Kind { Other, Section, Entry } kind = Other;
  std::string name;
  std::string value;
};

Line parse(std::string_view raw) {
  while (!raw.empty() && (raw.back() == '\n' || raw.back() == '\r')) raw.remove_suffix(1);
  const std::string_view text = trimmed(raw);
  if (text.empty() || text[0] == ';') return {};
  if (text[0] == '[') {
    const size_t close = text.find(']');
    // Without a closing bracket the rest of the line is the name. For "[Main]" close is 5, so four
    // characters are taken after the bracket.
    return {
        Line::Section, std::string(trimmed(text.substr(1, close == std::string_view::npos ? close : close - 1))), {}};
  }
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return {};
  std::string_view value = trimmed(text.substr(equals + 1));
  // The length check keeps a lone quote from counting as a pair. Blanks inside the quotes stay, as
  // trimming came first.
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
    value = value.substr(1, value.size() - 2);
  }
  return {Line::Entry, std::string(trimmed(text.substr(0, equals))), std::string(value)};
}

// Where a key stands: the first section of that name and, in it, the first
// line of the key; also the section's last line that holds something.
struct Place {
  std::optional<size_t> section;
  std::optional<size_t> key;
  size_t lastOfSection = 0;
  std::string keyName;
};

Place locate(const Document& doc, std::string_view section, std::string_view key) {
  Place place;
  const std::string sectionKey = winpath::foldName(section);
  const std::string entryKey = winpath::foldName(key);
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    const Line line = parse(doc.lines[i]);
    if (line.kind == Line::Section) {
      // The next heading ends the search, so a key that stands only in a later section of the same
      // name is not found.
      if (place.section) break;  // the first of duplicate sections wins
      if (winpath::foldName(line.name) == sectionKey) place.section = place.lastOfSection = i;
      continue;
    }
    if (!place.section) continue;
    // Blank lines are passed over, so that a new key goes above the gap before the next heading:
    // with "[A]", "x=1", "", "[B]" this stays at 1.
    if (doc.lines[i].find_first_not_of(" \t\r\n") != std::string::npos) place.lastOfSection = i;
    if (line.kind == Line::Entry && !place.key && winpath::foldName(line.name) == entryKey) {
      place.key = i;
      place.keyName = line.name;
      return place;
    }
  }
  return place;
}

// Keeps at most bufferSize - 1 characters, counted as code points and not bytes, so no character
// is split: "ñandú" with 4 gives "ñan", which is four bytes.
std::string cut(std::string text, size_t bufferSize) {
  if (bufferSize == 0) return {};
  size_t characters = 0;
  for (size_t pos = 0; pos < text.size();) {
    if (characters == bufferSize - 1) return text.substr(0, pos);
    utf8::decode(text, pos);
    ++characters;
  }
  return text;
}

}  // namespace

std::string getString(const fs::path& file, std::string_view section, std::string_view key,
                      std::string_view defaultValue, size_t bufferSize) {
  Document doc;
  std::string error;
  if (load(existing(file), doc, error)) {
    const Place place = locate(doc, section, key);
    // A key with nothing after its equals sign counts as found and gives an empty string, not the
    // default.
    if (place.key) return cut(parse(doc.lines[*place.key]).value, bufferSize);
  } else {
    debugout::write("profile: " + error);  // the default stands, as on Windows
  }
  const size_t last = defaultValue.find_last_not_of(' ');
  return cut(std::string(defaultValue.substr(0, last == std::string_view::npos ? 0 : last + 1)), bufferSize);
}

int getInt(const fs::path& file, std::string_view section, std::string_view key, int defaultValue) {
  const std::string value = getString(file, section, key, "", 256);
  if (value.empty()) return defaultValue;
  size_t pos = value[0] == '-' ? 1 : 0;
  // Unsigned, because overflow must wrap and would be undefined in an int: "4294967297" gives 1.
  uint32_t number = 0;
  for (; pos < value.size() && value[pos] >= '0' && value[pos] <= '9'; ++pos) {
    number = number * 10 + static_cast<uint32_t>(value[pos] - '0');
  }
  if (value[0] == '-') number = 0u - number;
  return static_cast<int>(number);
}

bool writeString(const fs::path& file, std::string_view section, std::string_view key, std::string_view value) {
  const fs::path path = existing(file);
  Document doc;
  std::string error;
  // Going on with the empty Document would replace the unreadable file with just this one entry.
  if (!load(path, doc, error)) {
    debugout::write("profile: " + error);
    return false;
  }
  // A new file gets CR LF; in an existing one a single line ending so is enough for the lines
  // written here to do the same.
  bool crlf = doc.lines.empty();
  for (const auto& line : doc.lines) crlf |= line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0;
  const std::string end = crlf ? "\r\n" : "\n";

  const Place place = locate(doc, section, key);
  if (place.key) {
    doc.lines[*place.key] = place.keyName + "=" + std::string(value) + end;
  } else if (place.section) {
    std::string& last = doc.lines[place.lastOfSection];
    // The section's last line may also be the file's last and lack a line end; the new entry would
    // then run on from it.
    if (last.empty() || last.back() != '\n') last += end;
    doc.lines.insert(doc.lines.begin() + static_cast<long>(place.lastOfSection) + 1,
                     std::string(key) + "=" + std::string(value) + end);
  } else {
    if (!doc.lines.empty() && doc.lines.back().back() != '\n') doc.lines.back() += end;
    doc.lines.push_back("[" + std::string(section) + "]" + end);
    doc.lines.push_back(std::string(key) + "=" + std::string(value) + end);
  }
  if (winpath::replaceFile(path, encode(doc), error)) return true;
  debugout::write("profile: " + error);
  return false;
}

}  // namespace platform::profile
