#include "loganalyser/records/BasicVal.h"

#include <charconv>
#include <cmath>
#include <string>

namespace logscope {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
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
  Scanner in(text);
  std::string net;
  char c = in.peek();
  if (c == '-' || c == '+') {
    if (c == '-') net.push_back('-');
    in.advance();
  }
  bool hasDigits = false;
  while (isDigit(c = in.peek())) {
    net.push_back(c);
    hasDigits = true;
    in.advance();
  }
  if (c == '.') {
    in.advance();
    std::string decimals;
    while (isDigit(c = in.peek())) {
      decimals.push_back(c);
      in.advance();
    }
    if (!decimals.empty()) {
      net += '.';
      net += decimals;
      hasDigits = true;
    }
  }
  if (!hasDigits) return 0.0;
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    in.advance();
    std::string exponent = "e";
    c = in.peek();
    if (c == '-' || c == '+') {
      exponent.push_back(c);
      in.advance();
    }
    bool digitsExponent = false;
    while (isDigit(c = in.peek())) {
      exponent.push_back(c);
      digitsExponent = true;
      in.advance();
    }
    if (digitsExponent) net += exponent;
  }
  double value = 0.0;
  const auto result = std::from_chars(net.data(), net.data() + net.size(), value);
  if (result.ec == std::errc::result_out_of_range) return net[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  return value;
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

double roundHalfEven(double value) { return std::nearbyint(value); }

}  // namespace logscope
