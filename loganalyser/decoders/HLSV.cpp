#include "loganalyser/decoders/HLSV.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>

#include "loganalyser/decoders/ReportFields.h"
#include "loganalyser/decoders/ReportLines.h"
#include "loganalyser/records/BasicVal.h"
#include "loganalyser/records/CurrencyFormat.h"
#include "loganalyser/records/LogFile.h"
#include "loganalyser/records/NumberFormat.h"
#include "loganalyser/records/OrdenaShell.h"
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

std::string_view before(std::string_view t, std::string_view mark) { return t.substr(0, t.find(mark)); }
// The text after the first `mark`; none without it.
std::string_view after(std::string_view t, std::string_view mark) {
  const size_t p = t.find(mark);
  if (p == std::string_view::npos) throw IgnoredLine{};
  return t.substr(p + mark.size());
}

// The pieces of a text between its `sep` characters are looked up where
// they stand: a line of the log is split several times, and a list of them
// for every split was most of the work of reading it.
size_t pieceCount(std::string_view t, char sep) { return static_cast<size_t>(std::count(t.begin(), t.end(), sep)) + 1; }

// Piece `i`; a line without it is ignored.
std::string_view piece(std::string_view t, char sep, size_t i) {
  size_t start = 0;
  for (; i > 0; --i) {
    const size_t p = t.find(sep, start);
    if (p == std::string_view::npos) throw IgnoredLine{};
    start = p + 1;
  }
  const size_t end = t.find(sep, start);
  return t.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string without(std::string_view t, char drop) {
  std::string out;
  for (char c : t)
    if (c != drop) out.push_back(c);
  return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The whole text as a number (blanks around it allowed), rounded to a whole
// number that fits 32 bits.
bool wholeNumber(std::string_view t, int64_t& out) {
  size_t i = 0, fi = t.size();
  while (i < fi && isBlank(t[i])) ++i;
  while (fi > i && isBlank(t[fi - 1])) --fi;
  std::string_view n = t.substr(i, fi - i);
  size_t k = 0;
  if (k < n.size() && (n[k] == '-' || n[k] == '+')) ++k;
  bool digits = false;
  while (k < n.size() && n[k] >= '0' && n[k] <= '9') {
    ++k;
    digits = true;
  }
  if (k < n.size() && n[k] == '.') {
    ++k;
    while (k < n.size() && n[k] >= '0' && n[k] <= '9') {
      ++k;
      digits = true;
    }
  }
  if (!digits || k != n.size()) return false;
  const double v = roundHalfEven(Val(n));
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
  const double v = roundHalfEven(Val(t));
  if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())) throw IgnoredLine{};
  return static_cast<int32_t>(v);
}

std::string numberText(double v) {
  if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<int64_t>(v));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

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

Comanda* HLSV::Tally::countAgain(std::string_view key) {
  const auto it = index_.find(key);
  if (it == index_.end()) return nullptr;
  Comanda& c = items_[it->second];
  if (c.Quantitat < 32767) ++c.Quantitat;
  return &c;
}

Comanda& HLSV::Tally::add(std::string_view key, std::string text) {
  index_.emplace(std::string(key), items_.size());
  items_.push_back({std::string(key), 1, std::move(text), 0});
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
  FileBytes bytes;
  std::string error;
  if (!readFile(fitxer, bytes, error)) return;
  LineReader lines(asText(bytes));
  std::string_view lineText;
  while (lines.read(lineText)) processLine(lineText);
}

std::string_view HLSV::word(size_t i) const {
  if (i >= words_.size()) throw IgnoredLine{};
  return words_[i];
}

void HLSV::processLine(std::string_view raw) {
  // The message follows the time prefix: after an "=" among the first 24
  // characters (format 1), else after the first blank.
  const std::string_view head = raw.substr(0, 24);
  const size_t equals = head.find('=');
  std::string_view message = raw;
  if (equals != std::string_view::npos)
    message = raw.substr(equals + 1);
  else if (const size_t blank = raw.find(' '); blank != std::string_view::npos)
    message = raw.substr(blank + 1);
  if (message.empty()) return;
  raw_ = raw;
  // Upper case and the words at every blank in one pass over the message.
  message_.resize(message.size());
  words_.clear();
  const char* upper = message_.data();
  size_t start = 0;
  for (size_t i = 0; i < message.size(); ++i) {
    const char c = message[i];
    message_[i] = kUpperCase[static_cast<unsigned char>(c)];
    if (c == ' ') {
      words_.emplace_back(upper + start, i - start);
      start = i + 1;
    }
  }
  words_.emplace_back(upper + start, message.size() - start);
  try {
    const std::string_view w0 = words_[0];
    const auto is = [&](size_t i, std::string_view text) { return i < words_.size() && words_[i] == text; };
    if (w0 == "KORVEX" || w0 == "TILLWARDEN") {
      Versions = Utf8(word(1));
      VersioLog = w0 == "KORVEX" ? 1 : 2;
    } else if (w0 == "SMARTTW") {
      appendIfAbsent(Versions, Utf8(word(1)));
      VersioLog = 3;
    } else if (w0 == "CMD") {
      if (is(1, "RECEIVED:")) {
        if (VersioLog == 1)
          Comandes.Compta(Utf8(word(3)));
        else
          ComandaRebuda();
      } else if (is(1, "RESPONSE:")) {
        RespostaCmd();
      }
    } else if (w0 == "RAISEEVENT") {
      if (VersioLog == 1)
        EsdevenimentV1();
      else
        Esdeveniment();
    } else if (w0 == "RESPONSE:") {
      Resposta();
    } else if (w0 == "TOTAL") {
      if (is(2, "COINS:")) {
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
    } else if (w0 == "SMART") {
      (is(1, "HOPPER") ? CiclesMonedes : CiclesBitllets) = numberIn(word(4));
    } else if (w0 == "CASHBOX") {
      const int64_t n = wholeNumberOrIgnore(word(1));
      if (n >= 0 && n <= 4 && ErrorsCaixons[static_cast<size_t>(n)] < 32767) ++ErrorsCaixons[static_cast<size_t>(n)];
    } else if (w0.substr(0, 3) == "SN:") {
      NumSerie = Utf8(w0.substr(3));
    } else if (w0.substr(0, 3) == "MI:") {
      IdMaquina = Utf8(w0.substr(3));
    } else if (w0 == "DATE") {
      appendIfAbsent(Dates, Utf8(word(1)));
    } else if (w0 == "USB") {
      if (is(1, "RESET")) Errors.Compta("USB", [] { return "USB Reset"; });
    } else if (w0 == "FALSE") {
      if (raw_.find("False floated found") != std::string_view::npos)
        Errors.Compta("fff", [] { return "False floated found"; });
    }
  } catch (const IgnoredLine&) {
  }
}

void HLSV::ComandaRebuda() {
  const std::string label = Utf8(word(2));
  Comanda& c = Comandes.Compta(label);
  if (label == "C_TOTALIZE") {
    std::string joined;
    for (size_t i = 3; i < words_.size(); ++i) joined += words_[i];
    int64_t import = 0;
    if (piece(joined, '|', 2).substr(0, 1) == "1" && wholeNumber(piece(joined, '|', 1), import)) addAmount(c, import);
  } else if (label == "C_PAY") {
    const std::string_view f = word(3);
    int64_t import = 0;
    if (piece(f, '|', 2).substr(0, 1) == "0" && wholeNumber(piece(f, '|', 1), import)) addAmount(c, import);
  } else if (label == "C_PAYSPECIFIC") {
    const std::string_view f = word(3);
    if (piece(f, '|', 3).substr(0, 1) != "0") return;
    const std::string_view values = piece(f, '|', 1), quantities = piece(f, '|', 2);
    const size_t nValors = pieceCount(values, ','), nQuantitats = pieceCount(quantities, ',');
    for (size_t i = 0; i < nQuantitats; ++i) {
      int64_t q = 0, v = 0;
      // A position without a value of its own, or one that is no number, adds nothing.
      if (i < nValors && wholeNumber(piece(quantities, ',', i), q) && wholeNumber(piece(values, ',', i), v))
        addAmount(c, q * v);
    }
  }
}

void HLSV::RespostaCmd() {
  const bool split = raw_.find('|') != std::string_view::npos;
  if (split && without(piece(raw_, '|', 1), '#') == "0") {
    const std::string_view code = piece(raw_, '|', 2), text = piece(raw_, '|', 3);
    Errors.Compta(numberText(Val(code)), [&] { return Utf8(text); });
  } else if (piece(raw_, '|', 0).find("C_GETNETWORK") != std::string_view::npos) {
    VersioLog = 3;
    if (pieceCount(raw_, '|') >= 14) appendIfAbsent(Versions, "V" + Utf8(without(piece(raw_, '|', 13), '#')));
  }
}

void HLSV::Resposta() {
  if (raw_.find('|') == std::string_view::npos || without(piece(word(1), '|', 0), '$') == "69" ||
      without(piece(raw_, '|', 1), '#') != "0")
    return;
  const std::string_view code = piece(raw_, '|', 2), text = piece(raw_, '|', 3);
  Errors.Compta(numberText(Val(code)), [&] { return Utf8(without(text, '#')); });
}

void HLSV::EsdevenimentV1() {
  const std::string_view event = word(1);
  // The tick of a format-1 line: between its first "-" and its first "=".
  const auto tick = [&] { return wholeNumberOrIgnore(before(after(raw_, "-"), "=")); };
  if (event == "ERROR" || event == "WARNING" || event == "WARNINGASYNC") {
    const int64_t code = wholeNumberOrIgnore(piece(piece(word(2), '-', 0), '(', 1));
    const std::string_view text = piece(before(raw_, ")"), '-', 2);
    (event == "ERROR" ? Errors : Avisos).Compta(std::to_string(code), [&] { return Utf8(text); });
  } else if (event == "STATECHANGE:") {
    const int64_t status = wholeNumberOrIgnore(word(2));
    if (Cronometrant && status == 0) {
      Cronometrant = false;
    } else if (status == 7 && !Cronometrant) {
      IniciOperacio = static_cast<int32_t>(tick());
      Cronometrant = true;
    }
  } else if (event == "DISABLED" && Cronometrant) {
    TancaOperacio(tick());
  }
}

void HLSV::Esdeveniment() {
  const std::string_view event = word(1);
  // The tick of a format-2 or 3 line: after the first "-" of its prefix,
  // leading characters dropped until what is left reads as a number.
  const auto tick = [&] {
    std::string_view t = after(before(raw_, " "), "-");
    int64_t v = 0;
    while (!t.empty() && !wholeNumber(t, v)) t.remove_prefix(1);
    if (t.empty()) throw IgnoredLine{};
    return v;
  };
  if (event == "WARNING") {
    const std::string_view parts = piece(word(2), '-', 0);
    const int32_t code = pieceCount(parts, '(') > 1 ? numberIn(piece(parts, '(', 1)) : 0;
    std::string_view text;
    try {
      text = before(after(after(raw_, "("), "-"), ")");
    } catch (const IgnoredLine&) {
      // no text in the line: the warning counts with an empty one
    }
    Avisos.Compta(std::to_string(code), [&] { return Utf8(text); });
  } else if (event == "DISABLED") {
    if (words_.size() == 2) {  // a line of the first format
      VersioLog = 1;
      return;
    }
    int64_t code = 0;
    // An error code that is no number counts no error; the operation still ends.
    if (wholeNumber(piece(piece(word(2), ',', 0), '(', 1), code) && code != 0) {
      const std::string_view rest = after(raw_, "(");
      Errors.Compta(std::to_string(code),
                    [&] { return Utf8(pieceCount(rest, ',') > 1 ? piece(rest, ',', 1) : std::string_view()); });
    }
    if (Cronometrant) TancaOperacio(tick());
  } else if (event == "STATECHANGE") {
    const auto is = [&](size_t i, std::string_view text) { return i < words_.size() && words_[i] == text; };
    if (Cronometrant && is(7, "1")) {
      Cronometrant = false;
    } else if (is(4, "7,") && !Cronometrant) {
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
  const std::string time = Utf8(before(raw_, "-"));
  if (ms > TempsMax) {
    TempsMax = ms;
    HoraMax = time;
  }
  if (ms < TempsMin || TempsMin == 0) {
    TempsMin = ms;
    HoraMin = time;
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
  OrdenaShell(times, 0, static_cast<int>(times.size()) - 1);
  constexpr size_t k = 10;
  const bool trimmed = 2 * k < times.size();
  if (trimmed) {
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
