#include "loganalyser/decoders/HLSV.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>

#include "loganalyser/decoders/ReportFields.h"
#include "loganalyser/decoders/ReportLines.h"
#include "loganalyser/records/BasicVal.h"
#include "loganalyser/records/ByteSearch.h"
#include "loganalyser/records/CurrencyFormat.h"
#include "loganalyser/records/LogFile.h"
#include "loganalyser/records/NumberFormat.h"
#include "platform/codepage/Cp1252.h"

namespace logscope {

namespace {

// A recognised line that lacks what its rule reads: the line is left
// as it is and the reading goes on with the next.
struct IgnoredLine {};

// Names of the service log are plain ASCII nearly always, and ASCII is the
// same in both encodings.
std::string Utf8(std::string_view raw) {
  if (std::all_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(raw);
  return platform::cp1252::toUtf8(raw);
}

// Upper case of a Windows-1252 letter.
constexpr char upperCase(char ch) {
  const auto c = static_cast<unsigned char>(ch);
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char>(c - 0x20);
  switch (c) {
    case 0x9A:
    case 0x9C:
    case 0x9E:
      return static_cast<char>(c - 0x10);
    case 0xFF:
      return static_cast<char>(0x9F);
    default:
      return ch;
  }
}

// Every message byte is upper-cased: one look-up instead of the tests.
constexpr auto kUpperCase = [] {
  std::array<char, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = upperCase(static_cast<char>(c));
  return table;
}();

// A word of the log's vocabulary (ASCII upper case, at most 16 characters),
// compared with a text sixteen bytes at a time and without regard to case.
// Only the two ASCII cases of a letter upper-case to that letter, and every
// other character only to itself: so a text matches when it equals the
// word at each place, with bit 0x20 set on both sides where the word has a
// letter.
class Keyword {
 public:
  consteval Keyword(const char* upper) {
    while (upper[size_] != '\0') ++size_;
    if (size_ > 16) throw "a keyword has at most 16 characters";
    for (size_t i = 0; i < size_; ++i) {
      const auto c = static_cast<unsigned char>(upper[i]);
      const uint64_t letter = c >= 'A' && c <= 'Z' ? 0x20 : 0;
      const unsigned shift = 8 * (i % 8);
      text_[i / 8] |= (c | letter) << shift;
      fold_[i / 8] |= letter << shift;
      care_[i / 8] |= uint64_t{0xFF} << shift;
    }
  }
  // `t` upper-cased is this word. Sixteen bytes must be readable at `t`
  // when it is not empty. Always inlined, like the `is` of each rule that
  // calls it: a word compared out of line is built on the stack at every
  // call, and a line that is none of the log's words is compared with a
  // dozen of them.
  [[gnu::always_inline]] bool matches(std::string_view t) const {
    if (t.size() != size_) return false;
    uint64_t w[2];
    std::memcpy(w, t.data(), sizeof w);
    return (((w[0] | fold_[0]) ^ text_[0]) & care_[0]) == 0 && (((w[1] | fold_[1]) ^ text_[1]) & care_[1]) == 0;
  }

 private:
  size_t size_ = 0;
  uint64_t text_[2] = {}, fold_[2] = {}, care_[2] = {};
};

// Word `i` is `k`, without regard to case.
bool wordIs(std::span<const std::string_view> words, size_t i, const Keyword& k) {
  return i < words.size() && k.matches(words[i]);
}

// The first position of `c` in `t`, or t.size(). The text must be followed
// by 15 readable bytes: it is read sixteen bytes at a time.
size_t find16(std::string_view t, char c) {
  for (size_t i = 0; i < t.size(); i += 16) {
    const unsigned k = ByteHits::of(load16(t.data() + i) == static_cast<uint8_t>(c)).first();
    if (k < 16) return std::min(t.size(), i + k);
  }
  return t.size();
}

// `t` split at every `sep`, into `pieces`. The text must be followed by 15
// readable bytes.
void splitAt(std::string_view t, char sep, std::vector<std::string_view>& pieces) {
  pieces.clear();
  size_t start = 0;
  for (size_t i = 0; i < t.size(); i += 16) {
    ByteHits::of(load16(t.data() + i) == static_cast<uint8_t>(sep)).each([&](unsigned k) {
      const size_t end = i + k;
      if (end >= t.size()) return false;
      pieces.emplace_back(t.data() + start, end - start);
      start = end + 1;
      return true;
    });
  }
  pieces.emplace_back(t.data() + start, t.size() - start);
}

// Piece `i` of a split; a line without it is ignored.
template <class Pieces>
std::string_view at(const Pieces& pieces, size_t i) {
  if (i >= pieces.size()) throw IgnoredLine{};
  return pieces[i];
}

std::string_view before(std::string_view t, char mark) { return t.substr(0, find16(t, mark)); }
// The text after the first `mark`; none without it.
std::string_view after(std::string_view t, char mark) {
  const size_t p = find16(t, mark);
  if (p == t.size()) throw IgnoredLine{};
  return t.substr(p + 1);
}

// The pieces of a text between its `sep` characters are looked up where
// they stand: a line of the log is split several times, and a list of them
// for every split was most of the work of reading it.
size_t pieceCount(std::string_view t, char sep) { return static_cast<size_t>(std::count(t.begin(), t.end(), sep)) + 1; }

// Piece `i`; a line without it is ignored.
std::string_view piece(std::string_view t, char sep, size_t i) {
  for (; i > 0; --i) t = after(t, sep);
  return before(t, sep);
}

// `t` without its `drop` characters is `text`.
bool sameWithout(std::string_view t, char drop, std::string_view text) {
  size_t k = 0;
  for (char c : t) {
    if (c == drop) continue;
    if (k == text.size() || c != text[k]) return false;
    ++k;
  }
  return k == text.size();
}

std::string without(std::string_view t, char drop) {
  std::string out;
  for (char c : t)
    if (c != drop) out.push_back(c);
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// `t` whole as 1 to 16 plain digits, read eight at a time: the ticks and
// amounts of nearly every line. False for any other text. The text must be
// followed by 15 readable bytes.
bool plainDigits(std::string_view t, int64_t& value) {
  const size_t n = t.size();
  if (n == 0 || n > 16 || digitRun(t.data()) < n) return false;
  const auto k = static_cast<unsigned>(n);
  value = static_cast<int64_t>(k <= 8 ? digitsValue(t.data(), k)
                                      : digitsValue(t.data(), k - 8) * 100000000 + digitsValue(t.data() + k - 8, 8));
  return true;
}

// The whole text as a number (blanks around it allowed), rounded to a whole
// number that fits 32 bits.
bool wholeNumber(std::string_view t, int64_t& out) {
  if (int64_t v = 0; plainDigits(t, v)) {
    if (v > std::numeric_limits<int32_t>::max()) return false;
    out = v;
    return true;
  }
  size_t i = 0, fi = t.size();
  while (i < fi && isBlank(t[i])) ++i;
  while (fi > i && isBlank(t[fi - 1])) --fi;
  std::string_view n = t.substr(i, fi - i);
  size_t k = 0;
  if (k < n.size() && (n[k] == '-' || n[k] == '+')) ++k;
  const size_t first = k;
  int64_t whole = 0;
  for (; k < n.size() && n[k] >= '0' && n[k] <= '9'; ++k)
    if (k - first < 18) whole = whole * 10 + (n[k] - '0');
  bool digits = k > first;
  const bool plain = k == n.size() && k - first < 18;
  if (k < n.size() && n[k] == '.') {
    ++k;
    while (k < n.size() && n[k] >= '0' && n[k] <= '9') {
      ++k;
      digits = true;
    }
  }
  if (!digits || k != n.size()) return false;
  // Sign and digits alone read as themselves; a decimal point or a number
  // too long for 64 bits takes Val's reading.
  const double v = plain ? static_cast<double>(n[0] == '-' ? -whole : whole) : roundHalfEven(Val(n));
  if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())) return false;
  out = static_cast<int64_t>(v);
  return true;
}

int64_t wholeNumberOrIgnore(std::string_view t) {
  int64_t v = 0;
  if (!wholeNumber(t, v)) throw IgnoredLine{};
  return v;
}

// "The number in" a text: the number at its start, 0 when there is none.
int32_t numberIn(std::string_view t) {
  int64_t whole = 0;
  if (plainDigits(t, whole)) {
    if (whole > std::numeric_limits<int32_t>::max()) throw IgnoredLine{};
    return static_cast<int32_t>(whole);
  }
  const double v = ValWhole(t, whole) ? static_cast<double>(whole) : roundHalfEven(Val(t));
  if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())) throw IgnoredLine{};
  return static_cast<int32_t>(v);
}

// A number as the text of a key: a whole number in plain digits.
class NumberKey {
 public:
  std::string_view whole(int64_t v) {
    const auto end = std::to_chars(text_, text_ + sizeof text_, v).ptr;
    return {text_, static_cast<size_t>(end - text_)};
  }
  // The key of a code as `Val` reads it: the code itself when it is written
  // in plain digits without a leading zero, as nearly every code is.
  std::string_view ofCode(std::string_view t) {
    if (int64_t v = 0; plainDigits(t, v) && v < kWholeKeys) return t.size() == 1 || t[0] != '0' ? t : whole(v);
    return of(Val(t));
  }
  std::string_view of(double v) {
    if (std::floor(v) == v && std::fabs(v) < kWholeKeys) return whole(static_cast<int64_t>(v));
    const int n = std::snprintf(text_, sizeof text_, "%g", v);
    return {text_, static_cast<size_t>(n)};
  }

 private:
  // Numbers below this are written in plain digits, the others as "%g" does.
  static constexpr int64_t kWholeKeys = 1'000'000'000'000'000;
  char text_[32];
};

void addAmount(Comanda& c, int64_t import) {
  const int64_t v = static_cast<int64_t>(c.Import) + import;
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) throw IgnoredLine{};
  c.Import = static_cast<int32_t>(v);
}

// Text cut or padded with blanks on the right to exactly `width` characters.
std::string alignLeft(const std::string& text, size_t width) {
  size_t i = 0, n = 0;
  while (i < text.size() && n < width) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    ++n;
  }
  return text.substr(0, i) + std::string(width - n, ' ');
}

// Milliseconds as seconds with two decimals in the standard number format,
// without grouping.
std::string secondsText(double ms) {
  const double hundredths = std::round(ms / 10.0);
  const double abs = std::fabs(hundredths);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%.0f%s%02d", hundredths < 0 ? "-" : "", std::floor(abs / 100),
                numberFormat().decimal.c_str(), static_cast<int>(std::fmod(abs, 100)));
  return buf;
}

}  // namespace

// The first sixteen bytes of `key` as two words (zeros past its end), read
// without reading past it: a key may be a literal. Loads that overlap in
// the middle of the key read its bytes from both ends.
HLSV::Tally::KeyHead HLSV::Tally::headOf(std::string_view key) {
  const char* const p = key.data();
  const size_t n = std::min<size_t>(key.size(), 16);
  KeyHead head;
  head.size = key.size();
  if (n >= 8) {
    std::memcpy(&head.word[0], p, 8);
    std::memcpy(&head.word[1], p + n - 8, 8);
    head.word[1] = n == 8 ? 0 : head.word[1] >> (8 * (16 - n));  // bytes 8 to n - 1
  } else if (n >= 4) {
    uint32_t first, last;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    head.word[0] = first | uint64_t{last} << (8 * (n - 4));
  } else if (n > 0) {
    const auto byte = [&](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])} << (8 * i); };
    head.word[0] = byte(0) | byte(n / 2) | byte(n - 1);
  }
  return head;
}

// A key's hash: its head, then the bytes past it.
uint64_t HLSV::Tally::hashOf(const KeyHead& head, std::string_view key) {
  uint64_t h = (0x9E3779B97F4A7C15ull ^ head.size ^ head.word[0]) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (h >> 31) ^ head.word[1]) * 0x94D049BB133111EBull;
  for (size_t i = 16; i < key.size(); ++i) h = (h ^ static_cast<unsigned char>(key[i])) * 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 29);
}

Comanda* HLSV::Tally::countAgain(std::string_view key) {
  if (slots_.empty()) return nullptr;
  const KeyHead head = headOf(key);
  const size_t mask = slots_.size() - 1;
  for (size_t s = hashOf(head, key) & mask;; s = (s + 1) & mask) {
    const Slot& slot = slots_[s];
    if (slot.item == 0) return nullptr;
    // A key whole in its head is compared there.
    if (slot.head == head && (head.size <= 16 || keys_[slot.item - 1] == key)) {
      Comanda& c = items_[slot.item - 1];
      if (c.Quantitat < 32767) ++c.Quantitat;
      return &c;
    }
  }
}

void HLSV::Tally::place(std::string_view key, uint32_t item) {
  const KeyHead head = headOf(key);
  const size_t mask = slots_.size() - 1;
  size_t s = hashOf(head, key) & mask;
  while (slots_[s].item != 0) s = (s + 1) & mask;
  slots_[s] = {head, item};
}

Comanda& HLSV::Tally::add(std::string_view key, std::string_view text) {
  // At most half the slots are taken, so a look-up meets a free one soon.
  if (2 * (keys_.size() + 1) > slots_.size()) {
    slots_.assign(std::max<size_t>(16, 2 * slots_.size()), Slot{});
    for (size_t i = 0; i < keys_.size(); ++i) place(keys_[i], static_cast<uint32_t>(i + 1));
  }
  keys_.emplace_back(key);
  place(key, static_cast<uint32_t>(keys_.size()));
  items_.push_back({Utf8(key), 1, Utf8(text), 0});
  return items_.back();
}

void HLSV::Inicialitza() {
  VersioLog = 3;
  Versions.clear();
  Dates.clear();
  NumSerie.clear();
  IdMaquina.clear();
  CiclesMonedes = CiclesBitllets = 0;
  Comandes = {};
  Errors = {};
  Avisos = {};
  ErrorsCaixons.fill(0);
  Cronometrant = false;
  IniciOperacio = TempsTotal = NumOperacions = TempsMax = TempsMin = 0;
  HoraMax = HoraMin = "0";
  operationTimes.clear();
}

void HLSV::ParsejaFitxer(const std::string& fitxer) {
  Inicialitza();
  LineStream lines(' ');
  std::string error;
  if (!lines.open(fitxer, error)) return;
  std::string_view line;
  while (lines.read(line, pieces_)) processLine(line);
}

std::string_view HLSV::word(size_t i) const { return at(words_, i); }

std::string_view HLSV::upperCased(std::string_view t) {
  // Sixteen bytes at a time: ASCII by arithmetic, other letters by the table.
  key_.resize((t.size() + 15) / 16 * 16);
  for (size_t i = 0; i < t.size(); i += 16) {
    Bytes16 v = load16(t.data() + i);
    if (ByteHits::of(v).any()) {
      for (size_t k = 0; k < 16; ++k) v[k] = static_cast<uint8_t>(kUpperCase[v[k]]);
    } else {
      v -= ((v >= 'a') & (v <= 'z')) & 0x20;
    }
    std::memcpy(key_.data() + i, &v, sizeof v);
  }
  return {key_.data(), t.size()};
}

void HLSV::processLine(std::string_view raw) {
  // The message follows the time prefix: after an "=" among the first 24
  // characters (format 1), else after the first blank. The line comes split
  // at its blanks: the message's words are the pieces from there on.
  const size_t n = raw.size();
  const std::string_view head = raw.substr(0, 24);
  const size_t equals = find16(head, '=');
  firstBlank_ = pieces_.size() > 1 ? pieces_[0].size() : n;
  words_ = pieces_;
  if (equals < head.size()) {
    if (equals + 1 == n) return;
    // The piece that holds the "=" loses what stands up to it.
    const char* const from = raw.data() + equals + 1;
    size_t k = 0;
    while (pieces_[k].data() + pieces_[k].size() < from) ++k;
    pieces_[k] = {from, static_cast<size_t>(pieces_[k].data() + pieces_[k].size() - from)};
    words_ = pieces_.subspan(k);
  } else if (pieces_.size() > 1) {
    if (firstBlank_ + 1 == n) return;
    words_ = pieces_.subspan(1);
  } else if (n == 0) {
    return;
  }
  raw_ = raw;
  try {
    const std::string_view w0 = words_[0];
    const auto is = [&](const Keyword& k) __attribute__((always_inline)) { return k.matches(w0); };
    if (is("KORVEX") || is("TILLWARDEN")) {
      Versions = Utf8(upperCased(word(1)));
      VersioLog = is("KORVEX") ? 1 : 2;
    } else if (is("SMARTTW")) {
      appendIfAbsent(Versions, Utf8(upperCased(word(1))));
      VersioLog = 3;
    } else if (is("CMD")) {
      if (wordIs(words_, 1, "RECEIVED:")) {
        if (VersioLog == 1)
          Comandes.Compta(upperCased(word(3)));
        else
          ComandaRebuda();
      } else if (wordIs(words_, 1, "RESPONSE:")) {
        RespostaCmd();
      }
    } else if (is("RAISEEVENT")) {
      if (VersioLog == 1)
        EsdevenimentV1();
      else
        Esdeveniment();
    } else if (is("RESPONSE:")) {
      Resposta();
    } else if (is("TOTAL")) {
      // Numbers read the same in either case.
      if (wordIs(words_, 2, "COINS:")) {
        if (words_.size() > 3) CiclesMonedes = numberIn(words_[3]);
      } else if (words_.size() >= 7) {
        int64_t total = 0;
        for (size_t i = 3; i <= 6; ++i) total += numberIn(words_[i]);
        if (total < std::numeric_limits<int32_t>::min() || total > std::numeric_limits<int32_t>::max())
          throw IgnoredLine{};
        CiclesBitllets = static_cast<int32_t>(total);
      } else {
        CiclesBitllets = numberIn(word(3));
      }
    } else if (is("SMART")) {
      (wordIs(words_, 1, "HOPPER") ? CiclesMonedes : CiclesBitllets) = numberIn(word(4));
    } else if (is("CASHBOX")) {
      const int64_t n = wholeNumberOrIgnore(word(1));
      if (n >= 0 && n <= 4 && ErrorsCaixons[static_cast<size_t>(n)] < 32767) ++ErrorsCaixons[static_cast<size_t>(n)];
    } else if (Keyword("SN:").matches(w0.substr(0, 3))) {
      NumSerie = Utf8(upperCased(w0.substr(3)));
    } else if (Keyword("MI:").matches(w0.substr(0, 3))) {
      IdMaquina = Utf8(upperCased(w0.substr(3)));
    } else if (is("DATE")) {
      appendIfAbsent(Dates, Utf8(upperCased(word(1))));
    } else if (is("USB")) {
      if (wordIs(words_, 1, "RESET")) Errors.Compta("USB", [] { return "USB Reset"; });
    } else if (is("FALSE")) {
      if (raw_.find("False floated found") != std::string_view::npos)
        Errors.Compta("fff", [] { return "False floated found"; });
    }
  } catch (const IgnoredLine&) {
  }
}

void HLSV::ComandaRebuda() {
  const std::string_view label = upperCased(word(2));
  Comanda& c = Comandes.Compta(label);
  if (label == "C_TOTALIZE") {
    std::string joined;
    for (size_t i = 3; i < words_.size(); ++i) joined += words_[i];
    const size_t size = joined.size();
    joined.append(16, '\0');  // room for the searches
    splitAt(std::string_view(joined.data(), size), '|', fields_);
    int64_t import = 0;
    if (at(fields_, 2).substr(0, 1) == "1" && wholeNumber(fields_[1], import)) addAmount(c, import);
  } else if (label == "C_PAY") {
    splitAt(word(3), '|', fields_);
    int64_t import = 0;
    if (at(fields_, 2).substr(0, 1) == "0" && wholeNumber(fields_[1], import)) addAmount(c, import);
  } else if (label == "C_PAYSPECIFIC") {
    splitAt(word(3), '|', fields_);
    if (at(fields_, 3).substr(0, 1) != "0") return;
    const std::string_view values = fields_[1], quantities = fields_[2];
    const size_t valueCount = pieceCount(values, ','), quantityCount = pieceCount(quantities, ',');
    for (size_t i = 0; i < quantityCount; ++i) {
      int64_t q = 0, v = 0;
      // A position without a value of its own, or one that is no number, adds nothing.
      if (i < valueCount && wholeNumber(piece(quantities, ',', i), q) && wholeNumber(piece(values, ',', i), v))
        addAmount(c, q * v);
    }
  }
}

void HLSV::RespostaCmd() {
  splitAt(raw_, '|', fields_);
  if (fields_.size() > 1 && sameWithout(fields_[1], '#', "0")) {
    const std::string_view code = at(fields_, 2), text = at(fields_, 3);
    NumberKey key;
    Errors.Compta(key.ofCode(code), [&] { return text; });
  } else if (fields_[0].find("C_GETNETWORK") != std::string_view::npos) {
    VersioLog = 3;
    if (fields_.size() >= 14) appendIfAbsent(Versions, "V" + Utf8(without(fields_[13], '#')));
  }
}

void HLSV::Resposta() {
  splitAt(raw_, '|', fields_);
  if (fields_.size() == 1 || sameWithout(before(word(1), '|'), '$', "69") || !sameWithout(fields_[1], '#', "0")) return;
  const std::string_view code = at(fields_, 2), text = at(fields_, 3);
  NumberKey key;
  Errors.Compta(key.ofCode(code), [&] { return without(text, '#'); });
}

void HLSV::EsdevenimentV1() {
  const std::string_view event = word(1);
  // The tick of a format-1 line: between its first "-" and its first "=".
  const auto tick = [&] { return wholeNumberOrIgnore(before(after(raw_, '-'), '=')); };
  const auto is = [&](const Keyword& k) __attribute__((always_inline)) { return k.matches(event); };
  if (is("ERROR") || is("WARNING") || is("WARNINGASYNC")) {
    const int64_t code = wholeNumberOrIgnore(piece(piece(word(2), '-', 0), '(', 1));
    const std::string_view text = piece(before(raw_, ')'), '-', 2);
    NumberKey key;
    (is("ERROR") ? Errors : Avisos).Compta(key.whole(code), [&] { return text; });
  } else if (is("STATECHANGE:")) {
    const int64_t status = wholeNumberOrIgnore(word(2));
    if (Cronometrant && status == 0) {
      Cronometrant = false;
    } else if (status == 7 && !Cronometrant) {
      IniciOperacio = static_cast<int32_t>(tick());
      Cronometrant = true;
    }
  } else if (is("DISABLED") && Cronometrant) {
    TancaOperacio(tick());
  }
}

void HLSV::Esdeveniment() {
  const std::string_view event = word(1);
  // The tick of a format-2 or 3 line: after the first "-" of its prefix,
  // leading characters dropped until what is left reads as a number.
  const auto tick = [&] {
    std::string_view t = after(raw_.substr(0, firstBlank_), '-');
    int64_t v = 0;
    while (!t.empty() && !wholeNumber(t, v)) t.remove_prefix(1);
    if (t.empty()) throw IgnoredLine{};
    return v;
  };
  const auto is = [&](const Keyword& k) __attribute__((always_inline)) { return k.matches(event); };
  if (is("WARNING")) {
    const std::string_view parts = piece(word(2), '-', 0);
    const int32_t code = pieceCount(parts, '(') > 1 ? numberIn(piece(parts, '(', 1)) : 0;
    std::string_view text;
    try {
      text = before(after(after(raw_, '('), '-'), ')');
    } catch (const IgnoredLine&) {
      // no text in the line: the warning counts with an empty one
    }
    NumberKey key;
    Avisos.Compta(key.whole(code), [&] { return text; });
  } else if (is("DISABLED")) {
    if (words_.size() == 2) {  // a line of the first format
      VersioLog = 1;
      return;
    }
    int64_t code = 0;
    // An error code that is no number counts no error; the operation still ends.
    if (wholeNumber(piece(piece(word(2), ',', 0), '(', 1), code) && code != 0) {
      const std::string_view rest = after(raw_, '(');
      NumberKey key;
      Errors.Compta(key.whole(code),
                    [&] { return pieceCount(rest, ',') > 1 ? piece(rest, ',', 1) : std::string_view(); });
    }
    if (Cronometrant) TancaOperacio(tick());
  } else if (is("STATECHANGE")) {
    if (Cronometrant && wordIs(words_, 7, "1")) {
      Cronometrant = false;
    } else if (wordIs(words_, 4, "7,") && !Cronometrant) {
      IniciOperacio = static_cast<int32_t>(tick());
      Cronometrant = true;
    }
  }
}

void HLSV::TancaOperacio(int64_t tick) {
  Cronometrant = false;
  const int64_t d = tick - IniciOperacio, total = static_cast<int64_t>(TempsTotal) + d;
  // An operation whose time does not fit the counters is left out.
  if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max() ||
      total < std::numeric_limits<int32_t>::min() || total > std::numeric_limits<int32_t>::max() ||
      NumOperacions == std::numeric_limits<int32_t>::max())
    return;
  const auto ms = static_cast<int32_t>(d);
  TempsTotal = static_cast<int32_t>(total);
  ++NumOperacions;
  const auto time = [&] { return Utf8(before(raw_, '-')); };
  if (ms > TempsMax) {
    TempsMax = ms;
    HoraMax = time();
  }
  if (ms < TempsMin || TempsMin == 0) {
    TempsMin = ms;
    HoraMin = time();
  }
  operationTimes.push_back(ms);
}

void HLSV::EscriuInforme(ReportList& ctrl, bool simplified) const {
  EscriuLinia(ctrl, "HLSV Version " + std::to_string(VersioLog));
  if (!Dates.empty()) EscriuLinia(ctrl, "Date " + Dates);
  if (!Versions.empty()) EscriuLinia(ctrl, "Version " + Versions);
  if (!NumSerie.empty()) EscriuLinia(ctrl, "Tillwarden SN: " + NumSerie);
  if (!IdMaquina.empty()) EscriuLinia(ctrl, "Machine ID: " + IdMaquina);
  if (CiclesMonedes != 0) EscriuLinia(ctrl, "Total Coin cicles: " + std::to_string(CiclesMonedes));
  if (CiclesBitllets != 0) EscriuLinia(ctrl, "Total Note cicles: " + std::to_string(CiclesBitllets));
  EscriuLinia(ctrl, " ");
  if (!Errors.items().empty()) {
    EscriuLinia(ctrl, "Errors");
    for (const Comanda& e : Errors.items())
      if (!simplified || (e.Nom != "50" && e.Nom != "USB"))
        EscriuLinia(ctrl, FormataNum(e.Quantitat, 6) + " (" + e.Nom + "-" + e.Descripcio + ")");
  }
  if (std::any_of(ErrorsCaixons.begin() + 1, ErrorsCaixons.end(), [](int16_t n) { return n > 0; })) {
    EscriuLinia(ctrl, "Errors caixons");
    for (size_t i = 1; i <= 4; ++i)
      if (ErrorsCaixons[i] > 0)
        EscriuLinia(ctrl, FormataNum(ErrorsCaixons[i], 6) + " CashBox " + std::to_string(i) + " is not detected.");
  }
  if (!Avisos.items().empty()) {
    EscriuLinia(ctrl, "Avisos");
    for (const Comanda& a : Avisos.items())
      EscriuLinia(ctrl, FormataNum(a.Quantitat, 6) + " (" + alignLeft(a.Nom + "-" + a.Descripcio + ")", 41));
  }
  if (!Comandes.items().empty()) {
    EscriuLinia(ctrl, "Comandes");
    for (const Comanda& c : Comandes.items())
      EscriuLinia(ctrl, std::string(1, TAB) + alignLeft(c.Nom, 20) + TAB + FormataNum(c.Quantitat, 8) +
                            (c.Import != 0 ? formatCurrency(c.Import, 14) : ""));
  }
}

// The operation times: the mean without the 10 shortest and 10 longest when
// there are more than 20, then (full report) the plain mean and the extremes.
void HLSV::Temps(ReportList& ctrl, bool simplified) const {
  if (NumOperacions == 0) return;
  std::vector<int32_t> times = operationTimes;
  constexpr size_t k = 10;
  const bool trimmed = 2 * k < times.size();
  if (trimmed) {
    // Only which times are among the k shortest and k longest matters, not
    // the order of the others.
    std::nth_element(times.begin(), times.begin() + k, times.end());
    std::nth_element(times.begin() + k, times.end() - k, times.end());
    int64_t total = 0;
    for (size_t i = k; i < times.size() - k; ++i) total += times[i];
    const size_t n = times.size() - 2 * k;
    EscriuLinia(ctrl, std::string(1, TAB) + "Time operacion percentile(10) = " +
                          secondsText(static_cast<double>(total) / static_cast<double>(n)) + "s (" + std::to_string(n) +
                          ")");
  }
  if (simplified) return;
  EscriuLinia(ctrl, std::string(1, TAB) +
                        "Average time operacion = " + secondsText(static_cast<double>(TempsTotal) / NumOperacions) +
                        "s (" + std::to_string(NumOperacions) + ")");
  EscriuLinia(ctrl, std::string(1, TAB) + "maximum time operacion = " + secondsText(TempsMax) + "s (" + HoraMax + ")");
  EscriuLinia(ctrl, std::string(1, TAB) + "Minimum time operacion = " + secondsText(TempsMin) + "s (" + HoraMin + ")");
}

void HLSV::PosParseja(ReportList& ctrl) {
  EscriuInforme(ctrl, false);
  Temps(ctrl, false);
}

void HLSV::PosParsejaLumo(ReportList& ctrl) {
  EscriuInforme(ctrl, true);
  Temps(ctrl, true);
}

}  // namespace logscope
