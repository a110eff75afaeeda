#include "loganalyser/records/BasicVal.h"

namespace logscope {

namespace {

// The blanks that the logs' writers let into numbers ("1 2" reads 12), and
// their exponents, "E" or "D" (a double's).
constexpr platform::basic::NumberSyntax kValSyntax{" \t\n", true, "EeDd"};

bool isBlank(char c) { return kValSyntax.blanks.find(c) != std::string_view::npos; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text without the characters that Val skips, cut at the first
// character that cannot belong to a number.
class Scanner {
 public:
  explicit Scanner(std::string_view t) : t_(t) {}
  // Next character that counts, or '\0' at the end (without consuming it).
  char peek() {
    while (i_ < t_.size() && isBlank(t_[i_])) ++i_;
    return i_ < t_.size() ? t_[i_] : '\0';
  }
  void advance() { ++i_; }

 private:
  std::string_view t_;
  size_t i_ = 0;
};

}  // namespace

bool ValWhole(std::string_view t, int64_t& value) {
  size_t i = 0;
  while (i < t.size() && isBlank(t[i])) ++i;
  const bool negative = i < t.size() && t[i] == '-';
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  const size_t begin = i;
  int64_t v = 0;
  while (i < t.size() && isDigit(t[i]) && i - begin < 18) v = v * 10 + (t[i++] - '0');
  if (i == begin || i - begin >= 18) return false;
  if (i < t.size()) {
    const char c = t[i];
    if (isBlank(c) || isDigit(c) || c == '.' || c == 'E' || c == 'e' || c == 'D' || c == 'd') return false;
  }
  value = negative ? -v : v;
  return true;
}

double Val(std::string_view text) {
  if (int64_t v = 0; ValWhole(text, v)) return static_cast<double>(v);
  return platform::basic::Val(text, kValSyntax);
}

uint64_t ValHex(std::string_view text) {
  Scanner in(text);
  uint64_t value = 0;
  for (;;) {
    const char c = in.peek();
    int digit;
    if (isDigit(c))
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      break;
    value = value * 16 + static_cast<uint64_t>(digit);
    if (value > 0xFFFFFFFFull) return 0xFFFFFFFFull + 1;
    in.advance();
  }
  return value;
}

}  // namespace logscope
