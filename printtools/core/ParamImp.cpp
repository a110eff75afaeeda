/*
 * Reads the two layouts of the parameter file by fixed line, column and width. `ParamLines` loads
 * the file and checks its length once, and its accessors then pick single values out of it. Each
 * reader fills a local structure and moves it to `out` as its last step, so a failure halfway
 * leaves the caller's parameters unchanged. Some fields accept whatever stands in them, while
 * others can fail and stop the reading.
 */
#include "printtools/core/ParamImp.h"

#include <array>
#include <optional>
#include <vector>

#include "platform/codepage/Cp1252.h"
#include "printtools/core/TextFile.h"
#include "printtools/core/ValueRules.h"

namespace printtools {

namespace errors = platform::errors;
using platform::errors::runTimeError;

namespace {

// The lines of the file, 1-based, with the reading rules on top.
class ParamLines {
 public:
  // The accessors index `lines_[line - 1]` without a check of their own, so `lastLine` must be at
  // least the highest line the caller goes on to read.
  bool read(const std::filesystem::path& file, size_t lastLine, RunTimeError& error) {
    if (!readLines(file, lines_, error)) return false;
    if (lines_.size() < lastLine) {
      error = runTimeError(errors::kInputPastEnd);
      return false;
    }
    return true;
  }

  std::string text(size_t line, size_t column, size_t count) const {
    return platform::cp1252::toUtf8(field(lines_[line - 1], column, count));
  }
  // An empty field gives '\0', which is neither yes nor no, so both `isYes` and `isNo` are false
  // for it.
  char flag(size_t line, size_t column) const {
    const std::string f = field(lines_[line - 1], column, 1);
    return f.empty() ? '\0' : f[0];
  }
  int number(size_t line, size_t column, size_t count) const {
    return saturatedWhole(leadingNumber(field(lines_[line - 1], column, count)));
  }
  double unrounded(size_t line, size_t column, size_t count) const {
    return leadingNumber(field(lines_[line - 1], column, count));
  }
  bool tail(size_t line, size_t column, int& value, RunTimeError& error) const {
    return printtools::tail(lines_[line - 1], column, value, error);
  }
  bool wholeField(size_t line, size_t column, size_t count, int& value, RunTimeError& error) const {
    return wholeNumber(field(lines_[line - 1], column, count), value, error);
  }
  char lastCharacter(size_t line) const { return last(lines_[line - 1]); }

  // Five lines from `first` on, one code each.
  template <typename Code>
  bool sequence(size_t first, Code code, SecuenciaControl& out, RunTimeError& error) const {
    // Every slot is filled before `buildSequence` runs, since a code that cannot be read returns
    // early. The first failing line therefore decides the error.
    std::array<std::optional<int>, 5> values;
    for (size_t i = 0; i < 5; ++i) {
      int value = 0;
      if (!code(first + i, value, error)) return false;
      values[i] = value;
    }
    return printchannel::buildSequence(values, out, error);
  }

 private:
  std::vector<std::string> lines_;
};

bool isYes(char flag) { return flag == 'S' || flag == 's'; }
bool isNo(char flag) { return flag == 'N' || flag == 'n'; }

}  // namespace

bool readParamImpTicket(const std::filesystem::path& file, int lastLine, ParamImpTicket& out, RunTimeError& error) {
  ParamLines p;
  if (!p.read(file, size_t(lastLine), error)) return false;
  ParamImpTicket v;
  v.portText = p.text(1, 8, 4);
  v.copies = p.number(2, 8, 3);
  v.feeds = p.number(3, 9, 3);
  v.drawerInUse = isYes(p.flag(4, 7));
  v.cut = isYes(p.flag(5, 7));
  const auto code = [&](size_t column) {
    return [&p, column](size_t line, int& value, RunTimeError&) {
      value = p.number(line, column, 3);
      return true;
    };
  };
  if (!p.sequence(6, code(11), v.drawerOnly, error) || !p.sequence(11, code(8), v.cutSequence, error)) return false;
  v.serialSettings = p.text(16, 12, 30);
  // The flag is inverted: "N" or "n" turns the system printer on, and anything else, an empty
  // field included, leaves it off.
  v.systemPrinter = isNo(p.flag(17, 15));
  v.numImpre = p.number(18, 17, 3);
  v.fontName = p.text(19, 8, 100);
  v.drawerThroughSystem = isNo(p.flag(20, 20));
  v.drawerPortText = p.text(21, 13, 4);
  v.drawerSerialSettings = p.text(22, 17, 30);
  v.drawerNumImpre = p.number(23, 22, 3);
  // A caller that asks for fewer than 32 lines keeps the defaults of the fields below. The test
  // also keeps the accessors within the lines that were checked.
  if (lastLine >= 32) {
    // Here and for `bold` only a capital "S" counts, unlike the flags that go through `isYes`.
    v.drawerWithTicket = p.flag(24, 11) == 'S';
    const auto tailCode = [&p](size_t line, int& value, RunTimeError& e) { return p.tail(line, 10, value, e); };
    if (!p.tail(25, 13, v.drawerDelay, error) || !p.sequence(26, tailCode, v.drawerSequence, error)) return false;
    v.bold = p.lastCharacter(31) == 'S';
    if (!p.wholeField(32, 14, 2, v.fontSize, error)) return false;
  }
  out = std::move(v);
  return true;
}

bool readParamImpFactura(const std::filesystem::path& file, ParamImpFactura& out, RunTimeError& error) {
  ParamLines p;
  if (!p.read(file, 21, error)) return false;
  ParamImpFactura v;
  v.portText = p.text(1, 8, 4);
  // Kept as a double so that a value such as 2.5 reaches the caller with its fraction, which
  // `number` would not preserve.
  v.copies = p.unrounded(2, 8, 3);
  const auto code = [&p](size_t line, int& value, RunTimeError&) {
    value = p.number(line, 7, 3);
    return true;
  };
  if (!p.sequence(10, code, v.pageStart, error)) return false;
  v.serialSettings = p.text(15, 12, 30);
  v.systemPrinter = isNo(p.flag(18, 15));
  v.numImpre = p.number(19, 17, 3);
  v.fontName = p.text(20, 8, 100);
  if (!p.wholeField(21, 8, 2, v.fontSize, error)) return false;
  out = std::move(v);
  return true;
}

}  // namespace printtools
