/*
 * Keeps named values in the order they were written, hands them out by kind, and turns them into
 * lines of text and back. Writes and reads both find an entry through locate, and the typed reads
 * all pass through readAs, which settles the default, the conversion and the error text. toText
 * descends into nested bags by recursion, while fromText keeps a stack of open bags and stores
 * each in its parent when its end line comes. The kind of a value is not written down: parseValue
 * tells it from the form of the text, so the writing and parsing halves must change together.
 * Failures come back as false with a reason in the error string.
 */
#include "platform/forms/PropertyBag.h"

#include "platform/basic/Trimmed.h"
#include "platform/winpath/WholeFile.h"
#include "platform/winpath/WinPath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <system_error>

namespace platform::forms {
namespace {

constexpr std::string_view beginMark = "BeginProperty";
constexpr std::string_view endMark = "EndProperty";
constexpr std::string_view bytesMark = "Bytes";
// Limit on bags open at once in fromText: the 65th level is refused. Writing, comparing and
// destroying nested bags recurse once per level, so this also bounds their stack use for a bag
// read from text.
constexpr int maxDepth = 64;

// The case numbers are positions in the PropertyValue variant, so reordering its alternatives
// means reordering these.
const char* kindName(const PropertyValue& v) {
  switch (v.index()) {
    case 0:
      return "an integer";
    case 1:
      return "a number";
    case 2:
      return "a text";
    case 3:
      return "bytes";
    default:
      return "an object";
  }
}

std::string mismatch(std::string_view key, const PropertyValue& v, const char* wanted) {
  return "property \"" + std::string(key) + "\" holds " + kindName(v) + " where " + wanted + " is expected";
}

// --- base64 for the bytes of pictures and other binary properties ---

constexpr std::string_view base64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each three bytes become four digits of six bits. A short last group is filled up with '=': the
// single byte 0x4D gives chunk 0x4D0000, digits 19 and 16, hence "TQ==".
std::string toBase64(const Bytes& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    std::uint32_t chunk = std::uint32_t(bytes[i]) << 16;
    if (n > 1) chunk |= std::uint32_t(bytes[i + 1]) << 8;
    if (n > 2) chunk |= bytes[i + 2];
    // n bytes need n + 1 digits, so positions past n are padding.
    for (size_t k = 0; k < 4; ++k) out += k <= n ? base64Digits[chunk >> (18 - 6 * k) & 0x3F] : '=';
  }
  return out;
}

// Strict inverse of toBase64: no blanks or line breaks, and the length must be a multiple of four,
// which also keeps text[i + k] in range. Empty text gives no bytes. On failure out may hold the
// groups decoded so far.
bool fromBase64(std::string_view text, Bytes& out) {
  if (text.size() % 4 != 0) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 4) {
    std::uint32_t chunk = 0;
    int pad = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      std::uint32_t digit = 0;
      if (c == '=') {
        // Padding may stand only in the last group and only in its third or fourth place, since
        // one byte already needs two digits.
        if (i + 4 != text.size() || k < 2) return false;
        ++pad;
      } else {
        // A digit after padding, as in "TQ=A", is refused.
        if (pad) return false;
        const auto pos = base64Digits.find(c);
        if (pos == std::string_view::npos) return false;
        digit = std::uint32_t(pos);
      }
      chunk = chunk << 6 | digit;
    }
    // One '=' drops the third byte and two drop the second as well, so "TQ==" yields just 0x4D.
    out.push_back(std::uint8_t(chunk >> 16));
    if (pad < 2) out.push_back(std::uint8_t(chunk >> 8));
    if (pad < 1) out.push_back(std::uint8_t(chunk));
  }
  return true;
}

// --- texts ---

void appendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (const char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
        // negative there and be taken for control characters. They go out unchanged. Escaping the
        // control characters also keeps every text on one line, which fromText relies on as it
        // splits at line feeds before it looks at quotes.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          // Room for the backslash, the x, two hex digits and the closing zero.
          char hex[5];
          std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(static_cast<unsigned char>(c)));
          out += hex;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Reads a quoted text starting at s[i] == '"'; i ends after the closing quote.
bool parseQuoted(std::string_view s, size_t& i, std::string& out) {
  out.clear();
  for (++i; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      ++i;
      return true;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash as the last character has nothing to escape, so the text is unterminated.
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case '\\':
        out += '\\';
        break;
      case '"':
        out += '"';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        unsigned value = 0;
        if (i + 2 >= s.size()) return false;
        const auto r = std::from_chars(s.data() + i + 1, s.data() + i + 3, value, 16);
        // Exactly two hex digits must be consumed; "\x4G" stops after one and fails.
        if (r.ec != std::errc() || r.ptr != s.data() + i + 3) return false;
        out += char(value);
        // Skips the two digits; the loop's own increment then passes the second of them.
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return false;
}

// Tells whether a key survives being written bare. Blanks at its ends would be trimmed on reading,
// '=' would end it early, a leading quote would start a quoted key, and a leading BeginProperty
// could be taken for the start of a nested bag.
bool plainKey(std::string_view key) {
  if (key.empty() || key.front() == '"' || key.front() == ' ' || key.back() == ' ') return false;
  if (key.starts_with(beginMark)) return false;
  return std::none_of(key.begin(), key.end(),
                      [](char c) { return c == '=' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

void appendKey(std::string& out, std::string_view key) {
  if (plainKey(key))
    out += key;
  else
    appendQuoted(out, key);
}

// to_chars gives the shortest digits that read back as the same double. For 5 that is "5", which
// parseValue would take for an integer, so it becomes "5.0"; 9.75 and 1e+30 already show their
// kind.
std::string formatNumber(double d) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, r.ptr);
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";  // "n": inf, nan
  return s;
}

// Dropping '\r' lets texts with CR LF line ends be read as well.
std::string_view trim(std::string_view s) { return platform::basic::trimmed(s, " \t\r"); }

// Expects s already trimmed and accepts it only if the whole of it is one value, so trailing
// characters fail.
bool parseValue(std::string_view s, PropertyValue& value) {
  if (s.empty()) return false;
  if (s.front() == '"') {
    std::string text;
    size_t i = 0;
    if (!parseQuoted(s, i, text) || i != s.size()) return false;
    value = std::move(text);
    return true;
  }
  if (s.starts_with(bytesMark)) {
    std::string_view rest = trim(s.substr(bytesMark.size()));
    std::string text;
    size_t i = 0;
    Bytes bytes;
    if (rest.empty() || rest.front() != '"' || !parseQuoted(rest, i, text) || i != rest.size() ||
        !fromBase64(text, bytes))
      return false;
    value = std::move(bytes);
    return true;
  }
  const char* end = s.data() + s.size();
  // Without a point, an exponent or the n of inf and nan the value is an integer. One too large
  // for 64 bits fails instead of turning into a double.
  if (s.find_first_of(".eEnN") == std::string_view::npos) {
    std::int64_t n = 0;
    const auto r = std::from_chars(s.data(), end, n);
    if (r.ec != std::errc() || r.ptr != end) return false;
    value = n;
    return true;
  }
  double d = 0;
  const auto r = std::from_chars(s.data(), end, d);
  if (r.ec != std::errc() || r.ptr != end) return false;
  value = d;
  return true;
}

// The key at the start of a line: quoted, or everything up to `stop` (or the end).
bool parseKey(std::string_view s, char stop, std::string& key, size_t& after) {
  if (!s.empty() && s.front() == '"') {
    size_t i = 0;
    if (!parseQuoted(s, i, key)) return false;
    after = i;
    return !key.empty();
  }
  const size_t pos = stop ? s.find(stop) : s.size();
  if (pos == std::string_view::npos) return false;
  key = std::string(trim(s.substr(0, pos)));
  after = pos;
  return !key.empty();
}

}  // namespace

bool sameValue(const PropertyValue& a, const PropertyValue& b) {
  // Kinds must agree first: integer 1 and number 1.0 are different values.
  if (a.index() != b.index()) return false;
  // The variant's own comparison would compare nested bags by pointer, so their contents are
  // compared here. A null bag equals only another null one.
  if (const auto* bag = std::get_if<std::shared_ptr<const PropertyBag>>(&a)) {
    const auto& other = std::get<std::shared_ptr<const PropertyBag>>(b);
    if (!*bag || !other) return *bag == other;
    return **bag == *other;
  }
  return a == b;
}

// Stricter than lookup: entries must come in the same order and their keys must match in case too.
bool PropertyBag::operator==(const PropertyBag& other) const {
  return std::equal(entries_.begin(), entries_.end(), other.entries_.begin(), other.entries_.end(),
                    [](const auto& x, const auto& y) { return x.first == y.first && sameValue(x.second, y.second); });
}

std::vector<std::pair<std::string, PropertyValue>>::iterator PropertyBag::locate(std::string_view key) {
  return std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return winpath::sameName(e.first, key); });
}

void PropertyBag::writeProperty(std::string_view key, PropertyValue value) {
  // A replaced entry keeps its place and the spelling of its first key.
  if (auto it = locate(key); it != entries_.end())
    it->second = std::move(value);
  else
    entries_.emplace_back(std::string(key), std::move(value));
}

void PropertyBag::writeProperty(std::string_view key, PropertyValue value, const PropertyValue& defaultValue) {
  if (!sameValue(value, defaultValue)) {
    writeProperty(key, std::move(value));
  } else if (auto it = locate(key); it != entries_.end()) {
    entries_.erase(it);
  }
}

const PropertyValue* PropertyBag::find(std::string_view key) const {
  // The cast only lets the non-const locate be shared; nothing is changed. The pointer returned
  // points into the entries, so a later write to the bag can invalidate it.
  const auto it = const_cast<PropertyBag*>(this)->locate(key);
  return it == entries_.end() ? nullptr : &it->second;
}

namespace {

// A typed read: the default when the key is missing, else the stored value
// through `convert`, which gives nothing for a value of another kind.
template <class T, class Convert>
bool readAs(const PropertyValue* stored, std::string_view key, const T& defaultValue, T& value, std::string& error,
            const char* wanted, Convert convert) {
  // A missing key is a success. On a kind mismatch value is left as it was.
  if (!stored) {
    value = defaultValue;
    return true;
  }
  if (std::optional<T> converted = convert(*stored)) {
    value = std::move(*converted);
    return true;
  }
  error = mismatch(key, *stored, wanted);
  return false;
}

}  // namespace

bool PropertyBag::readInteger(std::string_view key, std::int64_t defaultValue, std::int64_t& value,
                              std::string& error) const {
  return readAs(find(key), key, defaultValue, value, error, "an integer",
                [](const PropertyValue& v) -> std::optional<std::int64_t> {
                  if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
                  // The limit lies just under 2^63, about 9.22e18, beyond which the cast would be
                  // undefined; infinities and nan are refused too. In the default rounding mode
                  // 2.5 gives 2 and 3.5 gives 4.
                  if (const auto* d = std::get_if<double>(&v); d && std::isfinite(*d) && std::fabs(*d) < 9.2e18)
                    return std::int64_t(std::nearbyint(*d));
                  return std::nullopt;
                });
}

bool PropertyBag::readNumber(std::string_view key, double defaultValue, double& value, std::string& error) const {
  return readAs(find(key), key, defaultValue, value, error, "a number",
                [](const PropertyValue& v) -> std::optional<double> {
                  if (const auto* d = std::get_if<double>(&v)) return *d;
                  // Lets a line such as Size = 9 be read as a number.
                  if (const auto* n = std::get_if<std::int64_t>(&v)) return double(*n);
                  return std::nullopt;
                });
}

namespace {

// The convert step for kinds that allow no conversion.
template <class T>
std::optional<T> exactly(const PropertyValue& v) {
  if (const auto* x = std::get_if<T>(&v)) return *x;
  return std::nullopt;
}

}  // namespace

bool PropertyBag::readText(std::string_view key, const std::string& defaultValue, std::string& value,
                           std::string& error) const {
  return readAs(find(key), key, defaultValue, value, error, "a text", exactly<std::string>);
}

bool PropertyBag::readBytes(std::string_view key, Bytes& value, std::string& error) const {
  return readAs(find(key), key, Bytes{}, value, error, "bytes", exactly<Bytes>);
}

bool PropertyBag::readBag(std::string_view key, std::shared_ptr<const PropertyBag>& value, std::string& error) const {
  // The caller shares the stored bag rather than getting a copy of its entries.
  return readAs(find(key), key, std::shared_ptr<const PropertyBag>{}, value, error, "an object",
                exactly<std::shared_ptr<const PropertyBag>>);
}

void PropertyBag::appendText(std::string& out, int depth) const {
  const std::string indent(size_t(depth) * 3, ' ');
  for (const auto& [key, value] : entries_) {
    out += indent;
    if (const auto* bag = std::get_if<std::shared_ptr<const PropertyBag>>(&value)) {
      out += beginMark;
      out += ' ';
      appendKey(out, key);
      out += '\n';
      // A null bag is written as an empty block.
      if (*bag) (*bag)->appendText(out, depth + 1);
      out += indent;
      out += endMark;
      out += '\n';
      continue;
    }
    appendKey(out, key);
    out += " = ";
    if (const auto* n = std::get_if<std::int64_t>(&value)) {
      out += std::to_string(*n);
    } else if (const auto* d = std::get_if<double>(&value)) {
      out += formatNumber(*d);
    } else if (const auto* s = std::get_if<std::string>(&value)) {
      appendQuoted(out, *s);
    } else {
      out += bytesMark;
      out += ' ';
      appendQuoted(out, toBase64(std::get<Bytes>(value)));
    }
    out += '\n';
  }
}

std::string PropertyBag::toText() const {
  std::string out;
  appendText(out, 0);
  return out;
}

bool PropertyBag::fromText(std::string_view text, PropertyBag& bag, std::string& error) {
  struct Open {
    std::string key;
    std::shared_ptr<PropertyBag> bag;
  };
  // Filled apart from bag, which is assigned only after the whole text has been read, so a failure
  // leaves the caller's bag untouched.
  PropertyBag root;
  std::vector<Open> open;
  // The innermost open bag, or the root when none is open.
  auto current = [&]() -> PropertyBag& { return open.empty() ? root : *open.back().bag; };
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim(text.substr(start, end - start));
    start = end + 1;
    ++lineNumber;
    if (line.empty()) continue;
    if (line == endMark) {
      if (open.empty()) return fail("EndProperty without BeginProperty");
      Open done = std::move(open.back());
      // Popped before current() is called, so that the finished bag goes into its parent and not
      // into itself.
      open.pop_back();
      current().writeProperty(done.key, std::shared_ptr<const PropertyBag>(std::move(done.bag)));
      continue;
    }
    std::string key;
    size_t after = 0;
    // The blank is required, so a bare key such as BeginPropertyX is read as an ordinary entry.
    if (line.starts_with(beginMark) && line.size() > beginMark.size() && line[beginMark.size()] == ' ') {
      const std::string_view rest = trim(line.substr(beginMark.size()));
      if (!parseKey(rest, 0, key, after) || !trim(rest.substr(after)).empty()) return fail("BeginProperty needs a key");
      if (int(open.size()) >= maxDepth) return fail("objects nested too deeply");
      open.push_back({std::move(key), std::make_shared<PropertyBag>()});
      continue;
    }
    if (!parseKey(line, '=', key, after)) return fail("expected: key = value");
    std::string_view rest = trim(line.substr(after));
    if (rest.empty() || rest.front() != '=') return fail("expected: key = value");
    PropertyValue value;
    if (!parseValue(trim(rest.substr(1)), value)) return fail("unreadable value of \"" + key + "\"");
    // A key that occurs twice in one bag keeps its first place and takes the last value.
    current().writeProperty(key, std::move(value));
  }
  if (!open.empty()) {
    // The error names the line after the last one, where the end mark was missed.
    ++lineNumber;
    return fail("BeginProperty " + open.back().key + " is not closed");
  }
  bag = std::move(root);
  return true;
}

bool PropertyBag::saveToFile(const std::filesystem::path& path, std::string& error) const {
  return winpath::replaceFile(path, toText(), error);
}

bool PropertyBag::loadFromFile(const std::filesystem::path& path, PropertyBag& bag, std::string& error) {
  std::string contents;
  if (!winpath::readWholeFile(path, contents, error)) return false;
  if (!fromText(contents, bag, error)) {
    error = path.string() + ", " + error;
    return false;
  }
  return true;
}

}  // namespace platform::forms
